// The video state of a character whose template plays a video (ENABLEMOV). The runtime plays no video
// pictures: the state holds what the scripts can change, the loop switch (DRAW Video), made at spawn
// from the template's MOVLOOP and deleted with the character.
#pragma once

struct HN_VIDEO {
    bool Loop = false;
};
