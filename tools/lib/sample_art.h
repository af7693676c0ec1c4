// The sample game's pictures, painted in code on a SampleCanvas: the ship, the enemies, the boss with its
// chain links and turret, bullets of several shapes and colours, the explosion, the items and the option,
// and the tile sheets of the two stages. Each sheet is a row (or rows) of equal cells; the comment of each
// function lists its cells from left to right, which the sprite records cut as patterns 1, 2, ...
#pragma once

#include <cstdint>
#include <vector>

#include "sample_canvas.h"

// Ship, 6 cells of 32 x 32: level, banking left, banking right, then the same three with a longer flame.
SampleCanvas PaintShipSheet();
// Small enemies, 6 cells of 32 x 32: saucer (two light frames), dart (two flame frames), gunship (two).
SampleCanvas PaintEnemySheet();
// Ground turret, 2 cells of 32 x 32: base with barrel, base with the barrel flashing.
SampleCanvas PaintTurretSheet();
// Boss, one 128 x 96 cell: the armoured hull; then a second row of 32 x 32 cells: chain link, link lit.
SampleCanvas PaintBossSheet();
// Bullets, 8 cells of 16 x 16: red ball, blue ball, yellow rice, violet star, green pellet, orange ball,
// white ring, pink heart-shaped shard.
SampleCanvas PaintBulletSheet();
// The ship's shots, 3 cells of 16 x 32: cyan needle, violet laser, white-hot bomb spark.
SampleCanvas PaintShotSheet();
// Explosion, 8 cells of 48 x 48: a fireball that swells, turns to a ring and fades.
SampleCanvas PaintExplosionSheet();
// Items, 5 cells of 24 x 24: power "P" (red), speed "S" (blue), bomb "B" (green), option "O" (gold),
// score star (yellow); then the option orb, 2 cells of 16 x 16 on a second row.
SampleCanvas PaintItemSheet();
// Sea tiles, 8 cells of 32 x 32: deep water, water with a wave, water with foam, shallow coast, sand,
// grass, grass with a tree, rock.
SampleCanvas PaintSeaTiles();
// Fortress tiles, 8 cells of 32 x 32: floor plate, riveted plate, grating, pipe, light panel, wall block,
// hazard stripes, dark pit.
SampleCanvas PaintFortressTiles();
// Clouds, 4 cells of 64 x 64 on transparent ground: three soft clouds and an empty cell.
SampleCanvas PaintCloudTiles();
// The splash image with the game's name.
SampleCanvas PaintSplash(int w, int h);

// Tile numbers (the cell index in the sheets above).
enum SampleSeaTile : uint32_t { SeaDeep, SeaWave, SeaFoam, SeaShallow, SeaSand, SeaGrass, SeaTree, SeaRock };
enum SampleFortressTile : uint32_t {
    FortPlate,
    FortRivets,
    FortGrating,
    FortPipe,
    FortLight,
    FortWall,
    FortHazard,
    FortPit
};

// The island map of stage 1 (w x h tiles of the sea sheet) and the fortress map of stage 2, as cell indices
// row by row; made from a fixed pattern, so every build gives the same maps.
std::vector<uint32_t> SeaMapTiles(int w, int h);
std::vector<uint32_t> FortressMapTiles(int w, int h);
