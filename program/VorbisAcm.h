// The Ogg Vorbis codec: the game's own ACM driver "vorbis.acm", kept beside the program file and
// added as a global ACM driver for the whole run, so that the sound sources can convert the Ogg
// Vorbis format tags to PCM through the ordinary ACM stream calls.
#pragma once

// Loads vorbis.acm from the program's folder and adds its "DriverProc" as an ACM driver.
// False when it is installed already, cannot be loaded, lacks "DriverProc" or is refused by the
// ACM; the failure is written to ERRORLOG.TXT and nothing stays loaded.
bool InstallVorbisAcm();

// Removes the driver and unloads the module when they exist; safe to call any number of times.
// When the ACM refuses the removal (the driver is in use) the module stays loaded and a later
// call tries again.
void RemoveVorbisAcm();
