// Shutdown's part of the sound records: every record's sound-effect and music player released before the
// package is unmounted and the loader stopped, so no music thread reads the package afterwards.
#pragma once

class KT_PROJECT;

// For every record in load order: a KT_SOUND's KT_SE is released and deleted; a KT_MUSIC's KT_BGM is closed
// (its feeder thread stopped) and deleted. Safe to repeat.
void KtReleaseSoundPlayers(KT_PROJECT& project);
