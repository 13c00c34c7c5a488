// The picture commands: the four background slots on layer 1 with their animation, the nine
// character slots on layer 2 with their draw order and eyes, the two particle emitters, and the
// lists that tie picture names to "seen" flags among the variables. Pictures come from the
// graphics archive. Slot numbers, variable numbers and names from the script are checked first:
// a bad one fails the call and changes nothing.
#pragma once

#include "graphics/SceneRecords.h"
#include "script/ScriptDriver.h"

enum {
    PARTICLE_PARAM_COUNT = 13,       // integers of an emitter's parameter record (offsets 24 to 75)
    PARTICLE_NAME_BUFFER = 1024,
};

bool bgLoad(int slot, const char* name, int setSeen);
bool bgSetPos(int slot, int x, int y);
bool bgSetOption(int slot, int flag);
int bgAnimStart(const char* name, int loop);
bool bgAnimStop();
int SubGrpAnimRegist(const char* name, int loop);

int chAttachImage(int slot, const char* name);
int chLoad(int slot, const char* name);
int chMoveSlot(int slot, int x, int y);
int chSetDrawOrder(int slot, int type, int reference, int reattach);
int chSetOrder(int slot, int type, int reference);
int chSetOption(int slot, int value);
int chSetEyeMode(int slot, int mode);
int chLoadAt(int slot, const char* name, int x, int order);

// The particle count after the Particle setting (0 keeps it, 1 75 %, 2 50 %, 3 25 %).
int particleScaleCount(int count);
int particleSetup(int count, const char* image, int blend, const ParticleEmitter records[2]);
// The same for a load: the stored count was scaled when it was set up, so it is taken as it is.
int particleRestore(int scaledCount, const char* image, int blend, const ParticleEmitter records[2]);
int particleShow(uint32_t time);
int particleStop(uint32_t time);
bool regParticle(int count, int blend, const char* image, const ParticleEmitter records[2]);
bool particleFadeIn(uint32_t time);

bool cgmapLoadList(const char* entry);
bool cgmapSetFlags(const char* entry);

int cmdBgLoad(YxContext* m, int command, int count, CScriptDriver* d);
int cmdBgAnimStart(YxContext* m, int command, int count, CScriptDriver* d);
int cmdBgAnimStop(YxContext* m, int command, int count, CScriptDriver* d);
int cmdBgSetOption(YxContext* m, int command, int count, CScriptDriver* d);
int cmdBgSetPos(YxContext* m, int command, int count, CScriptDriver* d);
int cmdCgmapLoadList(YxContext* m, int command, int count, CScriptDriver* d);
int cmdCgmapSetFlags(YxContext* m, int command, int count, CScriptDriver* d);
int cmdChLoad(YxContext* m, int command, int count, CScriptDriver* d);
int cmdChSetPos(YxContext* m, int command, int count, CScriptDriver* d);
int cmdChSetOrder(YxContext* m, int command, int count, CScriptDriver* d);
int cmdChSetOption(YxContext* m, int command, int count, CScriptDriver* d);
int cmdChSetEyeMode(YxContext* m, int command, int count, CScriptDriver* d);
int cmdChLoadAt(YxContext* m, int command, int count, CScriptDriver* d);
int cmdRegParticle(YxContext* m, int command, int count, CScriptDriver* d);
int cmdParticleFadeIn(YxContext* m, int command, int count, CScriptDriver* d);
int cmdParticleStop(YxContext* m, int command, int count, CScriptDriver* d);
