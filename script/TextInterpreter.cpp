/*
 * Carries out text scene script lines, one Execute call a line, by calls to the scene engine.
 * ExecLine passes over comments, labels and lines skipped by a jump; Dispatch takes the second
 * column as a keyword, and a line with no known keyword is a message. Most commands also apply the
 * line's sound and picture columns, before or after their own effect. Commands that wait return
 * false when the wait is broken off; the interpreter may then be gone, so callers must return at
 * once without touching a member.
 */
#include "script/TextInterpreter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "script/DefineTable.h"
#include "script/TextScript.h"
#include "script/TextSceneUtil.h"
#include "script/YxVm.h"
#include "core/GameState.h"
#include "core/Log.h"

namespace {

// Where a new script places the nine characters, and their draw priorities.
const int kCharX[TS_CHAR_COLUMNS] = { 180, 400, 620, 210, 400, 590, 240, 400, 560 };
// Indexed by slot. The values 0 to 8 appear once each, so no two characters share a priority; the
// define command accepts the same range.
const int kCharPriority[TS_CHAR_COLUMNS] = { 1, 0, 2, 4, 3, 5, 7, 6, 8 };

const int kQuakeAmplitudeDivisor = 4;
// Turns a flash's time into its interval by whole division: 600 gives 5, and a time below 120
// gives 0.
const int kFlashIntervalDivisor = 120;
const int kFlashCount = 66;
// Four characters, backslash p backslash l, put after the text of each message; PutMessageLine
// keeps room for them.
const char kMessageEscapes[] = "\\p\\l";

} // namespace

CTextInterpreter::CTextInterpreter(CTextScript* script, CDefineTable* defines,
                                   CTextSceneEngine* engine, bool newScript)
    : m_pScript(script), m_bJumpMode(0), m_pDefines(defines), m_pEngine(engine)
{
    m_particleSlots[1].slot = 1;
    // The script, defines and engine are borrowed: the destructor frees none of them and still
    // calls the engine, which must therefore outlive this object. Without newScript the characters
    // stay where they are.
    if (!newScript)
        return;
    for (int slot = 0; slot < TS_CHAR_COLUMNS; ++slot) {
        m_pEngine->ChSetPos(slot, kCharX[slot], 0);
        m_pEngine->CharSetOrder(slot, kCharPriority[slot]);
    }
}

CTextInterpreter::~CTextInterpreter()
{
    m_pEngine->SysSetSaveEnable(0);
    m_pEngine->EfxScrollStop();
    // One frame lets a running scroll reach its end. Without one the frame is not needed, and a
    // pump while the program shuts down inactive would block until the next message.
    if (gameState.scroll != 0)
        m_pEngine->PumpStep();
}

// Turns an empty column into null, so that callers have one test for a column that is not filled
// in.
const char* CTextInterpreter::GetToken(const CTokenizer& tokens, int i)
{
    const char* token = tokens.GetToken(i);
    return token && *token ? token : nullptr;
}

bool CTextInterpreter::Execute(const char* line, const CTokenizer& tokens)
{
    (void)line;
    return ExecLine(tokens);
}

bool CTextInterpreter::CheckName(const char* what, const char* name)
{
    // The length is measured in bytes, and only once tsNameIsSafe has accepted the name. Callers
    // skip the refused item and go on with the line.
    if (tsNameIsSafe(name) && strlen(name) <= TS_FILE_NAME_MAX)
        return true;
    ErrorLog("テキストスクリプト：%s の名前 %s は使えません。\n", what, name ? name : "");
    return false;
}

// Moves nothing itself. It sets the target and the mode in which ExecLine passes over the lines
// that follow until one has the label in its first column.
void CTextInterpreter::Jump(const char* label)
{
    m_pScript->SetJumpTarget(label);
    m_bJumpMode = 1;
}

bool CTextInterpreter::ExecLine(const CTokenizer& tokens)
{
    const char* first = GetToken(tokens, 0);
    if (first && first[0] == '/' && first[1] == '/')
        return true;
    // In jump mode every line ends here, so skipped commands have no effect. The label's own line
    // does nothing more than end the jump; running starts again with the line after it.
    if ((first && first[0] == ':') || m_bJumpMode) {
        if (m_pScript->IsJumpTarget(first)) {
            m_pScript->SetJumpTarget(nullptr);
            m_bJumpMode = 0;
        }
        return true;
    }
    return Dispatch(tokens);
}

bool CTextInterpreter::Dispatch(const CTokenizer& tokens)
{
    m_bJumpMode = 0;
    // The same column holds the speaker of a message line, so a speaker whose name equals a
    // keyword, in either case, is taken as that command.
    const char* keyword = GetToken(tokens, 1);
    const char* column = GetToken(tokens, 2);
    auto is = [keyword](const char* word) { return asciiEqualNoCase(keyword, word); };

    if (is("call"))
        return true;
    if (is("jmp")) {
        if (column)
            Jump(column);
        return true;
    }
    if (is("set")) {
        if (column)
            CmdSet(column);
        return true;
    }
    if (is("wait")) {
        if (column)
            CmdWait(column);
        return true;
    }
    if (is("define")) {
        CmdDefine(tokens);
        return true;
    }
    if (is("select"))
        return column ? CmdSelect(column) : true;
    if (is("fade")) {
        // Transition applies the columns itself, between preparing the screen and running the
        // effect; without a fade column they are applied at once.
        if (column)
            return Transition(tokens, column);
        return ApplyColumns(tokens, -1);
    }
    if (is("scroll")) {
        // The columns come after the scroll, so new pictures show when a scroll that is waited for
        // has ended. After false they must not be applied.
        if (column && !CmdScroll(column))
            return false;
        return ApplyColumns(tokens, -1);
    }
    if (is("quake")) {
        if (column && !CmdQuake(column))
            return false;
        return ApplyColumns(tokens, -1);
    }
    if (is("anim") || is("efx"))
        return ApplyColumns(tokens, -1);
    if (is("soundfade")) {
        // -1 means no fade: "off" sound columns then stop their channel at once. With a time given
        // they fade out over it.
        int fadeTime = -1;
        if (column) {
            CFadeParam fade;
            fade.Parse(column);
            fadeTime = fade.time;
        }
        return ApplyColumns(tokens, fadeTime);
    }
    if (is("set_particle")) {
        if (column)
            CmdSetParticle(column);
        return ApplyColumns(tokens, -1);
    }
    if (is("reg_particle")) {
        if (column)
            CmdRegParticle(column);
        return ApplyColumns(tokens, -1);
    }
    if (is("particle_fade")) {
        if (column)
            CmdParticleFade(column);
        return ApplyColumns(tokens, -1);
    }
    // Pictures and sounds are changed before the message is put, so the text appears over the new
    // scene.
    ApplyColumns(tokens, -1);
    PutMessageLine(tokens);
    return true;
}

// Columns never wait, so they cannot cut a line short; the result is for the callers' chains.
bool CTextInterpreter::ApplyColumns(const CTokenizer& tokens, int soundFadeTime)
{
    ApplySoundColumns(tokens, soundFadeTime);
    ApplyPictureColumns(tokens);
    return true;
}

void CTextInterpreter::ApplySoundColumns(const CTokenizer& tokens, int soundFadeTime)
{
    for (int i = 0; i < TS_SE_COLUMNS; ++i) {
        if (const char* column = GetToken(tokens, TS_COL_SE + i))
            SeColumn(i, column, soundFadeTime);
    }
    for (int i = 0; i < TS_BGM_COLUMNS; ++i) {
        if (const char* column = GetToken(tokens, TS_COL_BGM + i))
            BgmColumn(i, column, soundFadeTime);
    }
}

void CTextInterpreter::ApplyPictureColumns(const CTokenizer& tokens)
{
    for (int i = 0; i < TS_BG_COLUMNS; ++i) {
        if (const char* column = GetToken(tokens, TS_COL_BG + i))
            BgColumn(i, column);
    }
    for (int i = 0; i < TS_CHAR_COLUMNS; ++i) {
        if (const char* column = GetToken(tokens, TS_COL_CHAR + i))
            ApplyCharColumn(i, column);
    }
}

void CTextInterpreter::SeColumn(int channel, const char* column, int soundFadeTime)
{
    CSoundParam sound;
    sound.Parse(column);
    switch (sound.action) {
    case TS_SOUND_OFF:
        if (soundFadeTime >= 0)
            m_pEngine->SeFadeOut(channel, soundFadeTime);
        else
            m_pEngine->SeStop(channel);
        break;
    case TS_SOUND_FADEOUT:
        m_pEngine->SeFadeOut(channel, sound.time);
        break;
    case TS_SOUND_PLAY:
    case TS_SOUND_FADEIN:
        // Without a name the sound already in the channel is started again. A refused name or a
        // failed load leaves the switch, so nothing is started.
        if (!sound.name.empty()) {
            if (!CheckName("効果音", sound.name.c_str()) ||
                !m_pEngine->SeLoad(channel, sound.name.c_str()))
                break;
        }
        if (sound.action == TS_SOUND_PLAY)
            m_pEngine->SePlay(channel);
        else
            m_pEngine->SeFadeIn(channel, sound.time);
        break;
    }
}

void CTextInterpreter::BgmColumn(int channel, const char* column, int soundFadeTime)
{
    CSoundParam sound;
    sound.Parse(column);
    switch (sound.action) {
    case TS_SOUND_OFF:
        if (soundFadeTime >= 0)
            m_pEngine->BgmFadeOut(channel, soundFadeTime);
        else
            m_pEngine->BgmStop(channel);
        break;
    case TS_SOUND_FADEOUT:
        m_pEngine->BgmFadeOut(channel, sound.time);
        break;
    case TS_SOUND_PLAY:
    case TS_SOUND_FADEIN:
        if (!sound.name.empty()) {
            if (!CheckName("音楽", sound.name.c_str()) ||
                !m_pEngine->BgmLoad(channel, sound.name.c_str()))
                break;
        }
        // -1 means the column gave no volume. It is set after the load and before the start, so
        // the music begins at that level.
        if (sound.volume != -1)
            m_pEngine->BgmVolume(channel, sound.volume);
        if (sound.action == TS_SOUND_PLAY)
            m_pEngine->BgmPlay(channel);
        else
            m_pEngine->BgmFadeIn(channel, sound.time);
        break;
    }
}

void CTextInterpreter::BgColumn(int slot, const char* column)
{
    CPictureParam picture;
    picture.Parse(column);
    if (picture.name == "off") {
        // Returns before the position is looked at, so the slot keeps its place.
        m_pEngine->BgLoad(slot, "", false);
        return;
    }
    // Set before the load below, so a new picture comes up in its new place.
    if (picture.positioned)
        m_pEngine->BgSetPos(slot, picture.x, picture.y);
    // A column with only a position moves the picture that is there.
    if (picture.name.empty() || !CheckName("背景", picture.name.c_str()))
        return;
    m_pEngine->BgLoad(slot, picture.name.c_str(), true);
}

void CTextInterpreter::ApplyCharColumn(int slot, const char* column)
{
    if (asciiEqualNoCase(column, "off")) {
        m_pEngine->ChLoad(slot, "");
        return;
    }
    if (!CheckName("立ち絵", column))
        return;
    m_pEngine->ChLoad(slot, tsStripExtension(column).c_str());
}

bool CTextInterpreter::Transition(const CTokenizer& tokens, const char* column)
{
    CFadeParam fade;
    fade.Parse(column);
    CTextSceneEngine* engine = m_pEngine;   // this may be gone after a wait
    // The order makes the transition: the screen is prepared, the columns then change the scene,
    // and the effect set by CmdFade is run last by EfxRun.
    if (!engine->WaitTask(engine->PrepareScreen()))
        return false;
    ApplyColumns(tokens, -1);
    engine->MsgButtonsForMode();
    CmdFade(fade);
    const int run = engine->EfxRun();
    // A negative id means there is nothing to wait for; the line still counts as done.
    if (run >= 0) {
        if (!engine->WaitTask(run))
            return false;
        if (!engine->WaitTask(engine->SyncDrawScreen(fade.clickable)))
            return false;
    }
    engine->MsgButtonsForMode();
    return true;
}

// Chooses the engine's fade code: out is 1, or 3 for white; in is 0, or 2 for white; a cross fade
// is 4 whatever the colour. A flash is set for white alone. Nothing is waited for here: Transition
// does that.
void CTextInterpreter::CmdFade(const CFadeParam& fade)
{
    const bool white = fade.colour == TS_COLOUR_WHITE;
    switch (fade.kind) {
    case TS_FADE_OUT:
        m_pEngine->EfxFade(white ? 3 : 1, fade.time);
        break;
    case TS_FADE_IN:
        m_pEngine->EfxFade(white ? 2 : 0, fade.time);
        break;
    case TS_FADE_CROSS:
        m_pEngine->EfxFade(4, fade.time);
        break;
    case TS_FADE_FLASH:
        if (white)
            m_pEngine->EfxFlash(0, fade.time / kFlashIntervalDivisor, kFlashCount);
        break;
    }
}

bool CTextInterpreter::CmdQuake(const char* column)
{
    CQuakeParam quake;
    quake.Parse(column);
    CTextSceneEngine* engine = m_pEngine;
    if (!engine->WaitTask(engine->PrepareScreen()))
        return false;
    // Whole division: an amplitude of 20 gives 5, and one below 4 gives 0.
    engine->EfxQuake(quake.Direction(), quake.amplitude / kQuakeAmplitudeDivisor, quake.time);
    const int run = engine->EfxRun();
    if (run >= 0) {
        if (!engine->WaitTask(run))
            return false;
        if (!engine->WaitTask(engine->SyncDrawScreen(1)))
            return false;
    }
    return true;
}

bool CTextInterpreter::CmdScroll(const char* column)
{
    CScrollParam scroll;
    scroll.Parse(column);
    CTextSceneEngine* engine = m_pEngine;
    // The old scroll is stopped and given one frame to end before a new one may start. A column
    // with no direction therefore just stops the scroll.
    engine->EfxScrollStop();
    if (!engine->PumpStep())
        return false;
    if (scroll.direction == TS_SCROLL_NONE)
        return true;
    const int id = engine->EfxScroll(scroll.direction, scroll.distance, scroll.time);
    if (id < 0)
        return true;
    // An async scroll gets one frame and goes on while later lines run; otherwise the line lasts
    // until the scroll ends.
    return scroll.async ? engine->PumpStep() : engine->WaitTask(id);
}

bool CTextInterpreter::CmdSelect(const char* column)
{
    CSelectParam select;
    select.Parse(column);
    if (select.selector == TS_SELECT_INVALID) {
        ErrorLog("テキストスクリプト：select の変数 %s が範囲外です。\n", column);
        return true;
    }
    // With a variable given, the player is not asked: its value is compared with the items. The
    // loop does not stop at a match, so the last one wins: items 1, 2, 1 with the value 1 jump to
    // the third label. Without a match the script goes on with the next line.
    if (select.selector >= 0) {
        const char* target = nullptr;
        for (size_t i = 0; i < select.items.size() && i < select.labels.size(); ++i) {
            int32_t number = 0;
            if (tsParseInt(select.items[i].c_str(), &number) && yxVar[select.selector] == number)
                target = select.labels[i].c_str();
        }
        if (target)
            Jump(target);
        return true;
    }
    if (select.items.empty()) {
        ErrorLog("テキストスクリプト：select に選択肢がありません。\n");
        return true;
    }
    if (select.items.size() > TS_CHOICE_MAX) {
        ErrorLog("テキストスクリプト：select の選択肢は %d 個までです。\n", (int)TS_CHOICE_MAX);
        select.items.resize(TS_CHOICE_MAX);
    }
    // The pointers lead into select.items, so the cut above has to come first and the list must
    // not change until the wait is over.
    std::vector<const char*> texts;
    for (const std::string& item : select.items)
        texts.push_back(item.c_str());
    CTextSceneEngine* engine = m_pEngine;
    const int id = engine->Input(TS_CHOICE_ID, texts.data(), (int)texts.size());
    if (id < 0)
        return true;
    if (!engine->WaitTask(id))
        return false;
    // The answer is left in yxArg[0], counted from 1: 2 jumps to labels[1]. An answer of 0, or one
    // without a label, goes on with the next line.
    const int32_t n = yxArg[0];
    if (n >= 1 && n <= (int32_t)select.labels.size())
        Jump(select.labels[n - 1].c_str());
    return true;
}

void CTextInterpreter::CmdSet(const char* column)
{
    // gflg, one more character, the variable, "=", the value.
    const char* equals = strchr(column, '=');
    int32_t number = 0;
    int32_t value = 0;
    // The length test comes before column + 5 is read. For "gflg_12=5" the number is 12 and the
    // value 5.
    if (strncmp(column, "gflg", 4) != 0 || strlen(column) < 5 || !equals ||
        !tsParseInt(column + 5, &number) || !tsParseInt(equals + 1, &value) ||
        number < 0 || number >= YX_VAR_COUNT) {
        ErrorLog("テキストスクリプト：set %s は使えません。\n", column);
        return;
    }
    // Keeps the low 16 bits, so 65535 is stored as -1 and 40000 as -25536.
    yxVar[number] = (int16_t)(uint16_t)(uint32_t)value;
}

void CTextInterpreter::CmdWait(const char* column)
{
    CWaitParam wait;
    wait.Parse(column);
    if (wait.start)
        m_pEngine->WaitStart();
    else
        m_pEngine->ExecWait(wait.time, wait.click);
}

void CTextInterpreter::CmdDefine(const CTokenizer& tokens)
{
    // A line with too few columns changes nothing. Past this test every slot is placed, even one
    // whose column is empty.
    if (tokens.GetCount() < TS_DEFINE_MIN_COLUMNS)
        return;
    for (int i = 0; i < TS_BG_COLUMNS; ++i) {
        CPictureParam picture;
        picture.Parse(GetToken(tokens, TS_COL_BG + i));
        m_pEngine->BgSetPos(i, picture.x, picture.y);
    }
    for (int i = 0; i < TS_CHAR_COLUMNS; ++i) {
        CDefineParam place;
        place.Parse(GetToken(tokens, TS_COL_CHAR + i));
        m_pEngine->ChSetPos(i, place.x, place.y);
        // A z outside 0 to 8 leaves the old order, but the position has already been set.
        if (place.z >= 0 && place.z < TS_CHAR_COLUMNS)
            m_pEngine->CharSetOrder(i, place.z);
        else
            ErrorLog("テキストスクリプト：define の z=%d は範囲外です。\n", (int)place.z);
    }
}

void CTextInterpreter::CmdSetParticle(const char* column)
{
    CParticleParam particle;
    particle.Parse(column);
    // Only stored: the values reach the engine with the next reg_particle. Another slot number is
    // ignored.
    if (particle.slot == 0 || particle.slot == 1)
        m_particleSlots[particle.slot] = particle;
}

void CTextInterpreter::CmdRegParticle(const char* column)
{
    CParticleParam particle;
    particle.Parse(column);
    // Image, number and blend come from this line and stay in slot 0; the two motions are those
    // left by earlier set_particle lines.
    CParticleParam& slot = m_particleSlots[0];
    slot.image = particle.image;
    slot.num = particle.num;
    slot.blend = particle.blend;
    if (!CheckName("パーティクル", slot.image.c_str()))
        return;
    m_pEngine->RegParticle(slot.num, slot.blend, slot.image.c_str(), m_particleSlots[0].motion,
                           m_particleSlots[1].motion);
}

void CTextInterpreter::CmdParticleFade(const char* column)
{
    CFadeParam fade;
    fade.Parse(column);
    // The other fade kinds do nothing here.
    if (fade.kind == TS_FADE_OUT)
        m_pEngine->ParticleStop(fade.time);
    else if (fade.kind == TS_FADE_IN)
        m_pEngine->ParticleFadeIn(fade.time);
}

void CTextInterpreter::PutMessageLine(const CTokenizer& tokens)
{
    srand((unsigned)time(nullptr));
    const char* first = GetToken(tokens, 0);
    // "#v01" gives the voice "v01"; a lone "#" gives none.
    const char* voice = first && first[0] == '#' && first[1] ? first + 1 : nullptr;
    const char* speaker = GetToken(tokens, 1);
    const char* text = GetToken(tokens, 2);
    // A line without text has done its work through its columns.
    if (!text)
        return;
    const char* speakers = speaker ? m_pDefines->Lookup(speaker) : nullptr;

    std::string message(text);
    // Four bytes are held back for the escapes, so the cut falls on the text and they stay whole.
    if (tsCutText(&message, TS_MESSAGE_MAX - (sizeof(kMessageEscapes) - 1)))
        ErrorLog("テキストスクリプト：メッセージが長すぎるため切りました。\n");
    message += kMessageEscapes;
    std::string name(speaker ? speaker : "");
    tsCutText(&name, TS_NAME_MAX);

    // A refused voice does not cost the message, which is then put without it.
    if (voice && !CheckName("ボイス", voice))
        voice = nullptr;
    if (voice)
        m_pEngine->MsgPutVoice(voice, speakers ? speakers : "", name.c_str(), message.c_str());
    else
        m_pEngine->MsgPutName(name.c_str(), message.c_str());
}
