/*
 * Splits a text scene script into lines and hands them out one at a time with their
 * comma-separated columns. Load reads the entry and LoadText cuts it up, passing each piece to
 * Store; Step then moves the front line into m_current and raises m_nExecuted. SaveState writes
 * the entry name, that count and the shared yxVar to a block, and Restore, called on a freshly
 * loaded queue, drops lines until the interrupted one is in front again.
 */
#include "script/ScriptLineQueue.h"

#include <stdlib.h>
#include <string.h>

#include "script/TextSceneUtil.h"
#include "script/YxVm.h"
#include "core/Log.h"
#include "core/LittleEndian.h"

namespace {

bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

} // namespace

CScriptLineQueue::~CScriptLineQueue()
{
    delete m_pTokenizer;
}

bool CScriptLineQueue::Load(ScrArchive* archive, const char* entryName)
{
    SetEntryName(entryName);
    if (!tsNameIsSafe(entryName)) {
        ErrorLog("テキストスクリプト：%s は開けません。\n", entryName ? entryName : "");
        return false;
    }
    long size = 0;
    char* text = scrarcReadEntry(archive, entryName, &size);
    if (!text) {
        ErrorLog("テキストスクリプト：%s が読めません。\n", entryName);
        return false;
    }
    LoadText(text, (size_t)size);
    free(text);
    return true;
}

void CScriptLineQueue::Store(const char* text, size_t length)
{
    // Lines dropped here, and the overlong ones below, are not counted by Step. Changing what is
    // dropped would shift the counts held in saved blocks and message keys.
    if (length == 0 || (length >= 2 && text[0] == '/' && text[1] == '/'))
        return;
    if (length > TS_LINE_MAX) {
        ErrorLog("テキストスクリプト：%s の行が長すぎます（%d バイト）。\n", m_entryName.c_str(),
                 (int)length);
        return;
    }
    m_lines.push_back(std::string(text, length));
}

void CScriptLineQueue::LoadText(const char* text, size_t size)
{
    size_t lineStart = 0;
    size_t p = 0;
    while (p < size) {
        const unsigned char c = (unsigned char)text[p];
        if (tsIsLeadByte(c)) {
            // The second byte of a pair is passed over unseen, so it cannot be taken for a quote
            // or a line end. A lead byte at the very end puts p one past size, which the clamp
            // after the loop corrects.
            p += 2;
        } else if (c == '"') {
            // A quoted run keeps line ends and separators; it ends at the next quote.
            for (++p; p < size; ) {
                const unsigned char q = (unsigned char)text[p];
                if (q == '"') {
                    ++p;
                    break;
                }
                // A backslash hides the byte after it, so \" does not close the run. Without a
                // closing quote the run takes in the rest of the text.
                p += (tsIsLeadByte(q) || q == '\\') ? 2 : 1;
            }
        } else if (IsLineEnd(c)) {
            Store(text + lineStart, p - lineStart);
            const unsigned char n = p + 1 < size ? (unsigned char)text[p + 1] : 0;
            // Two different line ends in a row count as one: in "a\r\nb" p goes from 1 to 3. Two
            // equal ones leave an empty line between them, which Store drops.
            p += (IsLineEnd(n) && n != c) ? 2 : 1;
            lineStart = p;
        } else if (c < 0x20 && c != '\t') {
            // Tabs are blanks inside lines; any other control byte ends the script there.
            ErrorLog("テキストスクリプト：%s に制御文字 0x%02X があり、そこで終わります。\n",
                     m_entryName.c_str(), c);
            // Cutting size here makes the last Store below keep the part of the line before the
            // control byte.
            size = p;
            break;
        } else {
            ++p;
        }
    }
    if (p > size)
        p = size;
    if (lineStart < size)
        Store(text + lineStart, size - lineStart);
}

bool CScriptLineQueue::Step(const char** line, const CTokenizer** tokens)
{
    if (m_lines.empty())
        return false;
    // The text must live on in m_current, since *line points into it after the queue's element is
    // gone.
    m_current.swap(m_lines.front());
    m_lines.pop_front();
    // Raised before the line runs, so a block saved during the first line holds 1.
    ++m_nExecuted;
    delete m_pTokenizer;
    m_pTokenizer = new CTokenizer(m_current.c_str(), ",");
    *line = m_current.c_str();
    *tokens = m_pTokenizer;
    return true;
}

void CScriptLineQueue::GetPosition(char* nameBuf, int len, int32_t* count) const
{
    if (nameBuf && len > 0) {
        const size_t n = m_entryName.size() < (size_t)(len - 1) ? m_entryName.size() : (size_t)(len - 1);
        memcpy(nameBuf, m_entryName.data(), n);
        nameBuf[n] = '\0';
    }
    if (count)
        *count = m_nExecuted;
}

int CScriptLineQueue::SaveState(void* block) const
{
    if (m_entryName.empty())
        return 0;
    if (!block)
        return TS_RPD2_SIZE;
    uint8_t* out = static_cast<uint8_t*>(block);
    memset(out, 0, TS_RPD2_SIZE);
    memcpy(out, TS_RPD2_MAGIC, 4);
    leWrite32(out + 4, TS_RPD2_SIZE);
    // At most 63 bytes are copied; the memset above supplies the NUL that Restore checks for in
    // the last byte.
    const size_t n = m_entryName.size() < TS_RPD2_NAME_SIZE - 1 ? m_entryName.size()
                                                                : TS_RPD2_NAME_SIZE - 1;
    memcpy(out + TS_RPD2_NAME, m_entryName.data(), n);
    leWrite32(out + TS_RPD2_COUNT, (uint32_t)m_nExecuted);
    for (int i = 0; i < YX_VAR_COUNT; ++i) {
        out[TS_RPD2_VARS + 2 * i] = (uint8_t)yxVar[i];
        out[TS_RPD2_VARS + 2 * i + 1] = (uint8_t)((uint16_t)yxVar[i] >> 8);
    }
    return TS_RPD2_SIZE;
}

TsRestoreResult CScriptLineQueue::Restore(const void* block, size_t blockSize)
{
    const uint8_t* in = static_cast<const uint8_t*>(block);
    // The size test comes first, as the others read the block. Nothing has been changed yet when a
    // block is refused.
    if (!in || blockSize < TS_RPD2_SIZE || memcmp(in, TS_RPD2_MAGIC, 4) != 0 ||
        leRead32(in + 4) != TS_RPD2_SIZE || in[TS_RPD2_NAME + TS_RPD2_NAME_SIZE - 1] != 0 ||
        (int32_t)leRead32(in + TS_RPD2_COUNT) < 0) {
        ErrorLog("テキストスクリプト：%s の再開データが壊れています。\n", m_entryName.c_str());
        return TS_RESTORE_DAMAGED;
    }
    if (!scrarcNamesEqual((const char*)in + TS_RPD2_NAME, m_entryName.c_str()))
        return TS_RESTORE_OTHER_NAME;
    const int32_t count = (int32_t)leRead32(in + TS_RPD2_COUNT);
    // The line under way at the save runs again: a count of 5 drops 4 lines, and the next Step
    // brings the count back to 5, giving the same message key.
    const int32_t skip = count > 0 ? count - 1 : 0;
    m_nExecuted = skip;
    for (int32_t i = 0; i < skip && !m_lines.empty(); ++i)
        m_lines.pop_front();
    for (int i = 0; i < YX_VAR_COUNT; ++i)
        yxVar[i] = (int16_t)(in[TS_RPD2_VARS + 2 * i] | (in[TS_RPD2_VARS + 2 * i + 1] << 8));
    return TS_RESTORE_DONE;
}
