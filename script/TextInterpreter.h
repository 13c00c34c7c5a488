// Carries out the lines of a text scene script: labels and jumps, commands and messages, and the
// columns of a line that load pictures and start sounds (columns 3-6 backgrounds 0-3, 7-15
// characters 0-8, 16-19 effect channels 0-3, 20-23 music channels 0-3).
//
// Commands that take time either clear the driver's run flag through their routine (messages,
// "wait") or wait inline through the engine (fade, quake, scroll, select, the capture before a
// transition). When an inline wait reports a load or the program's end, Execute returns false at
// once: the script and this interpreter may be gone, so nothing of them is touched again.
#pragma once

#include <stdint.h>

#include "script/TextSceneEngine.h"
#include "script/TextSceneParams.h"
#include "script/Tokenizer.h"

class CTextScript;
class CDefineTable;

enum {
    TS_COL_BG = 3,
    TS_COL_CHAR = 7,
    TS_COL_SE = 16,
    TS_COL_BGM = 20,
    TS_BG_COLUMNS = 4,
    TS_CHAR_COLUMNS = 9,
    TS_SE_COLUMNS = 4,
    TS_BGM_COLUMNS = 4,
    TS_DEFINE_MIN_COLUMNS = 15,
    TS_CHOICE_ID = 100,
    TS_CHOICE_MAX = 8,
};

class CTextInterpreter {
public:
    // A new script (no resume block) places and orders the nine characters.
    CTextInterpreter(CTextScript* script, CDefineTable* defines, CTextSceneEngine* engine,
                     bool newScript);
    virtual ~CTextInterpreter();

    // One line with its columns; false when a load or the end of the program cut it short.
    virtual bool Execute(const char* line, const CTokenizer& tokens);

    // Column i, or null when it is absent or empty.
    static const char* GetToken(const CTokenizer& tokens, int i);

    bool IsJumpMode() const { return m_bJumpMode != 0; }
    const CParticleParam& GetParticleSlot(int i) const { return m_particleSlots[i]; }

private:
    bool ExecLine(const CTokenizer& tokens);
    bool Dispatch(const CTokenizer& tokens);
    void Jump(const char* label);

    bool ApplyColumns(const CTokenizer& tokens, int soundFadeTime);
    void ApplySoundColumns(const CTokenizer& tokens, int soundFadeTime);
    void ApplyPictureColumns(const CTokenizer& tokens);
    void SeColumn(int channel, const char* column, int soundFadeTime);
    void BgmColumn(int channel, const char* column, int soundFadeTime);
    void BgColumn(int slot, const char* column);
    void ApplyCharColumn(int slot, const char* column);

    bool Transition(const CTokenizer& tokens, const char* column);
    void CmdFade(const CFadeParam& fade);
    bool CmdQuake(const char* column);
    bool CmdScroll(const char* column);
    bool CmdSelect(const char* column);
    void CmdSet(const char* column);
    void CmdWait(const char* column);
    void CmdDefine(const CTokenizer& tokens);
    void CmdSetParticle(const char* column);
    void CmdRegParticle(const char* column);
    void CmdParticleFade(const char* column);
    void PutMessageLine(const CTokenizer& tokens);

    // A script name for a file lookup; unsafe names are logged and refused.
    bool CheckName(const char* what, const char* name);

    CTextScript* m_pScript;
    uint8_t m_bJumpMode;
    CDefineTable* m_pDefines;
    CTextSceneEngine* m_pEngine;
    CParticleParam m_particleSlots[2];
};
