/*
 * Keeps shown messages in memory, lets a caller step through them, and writes them to or restores
 * them from an open file. Prev and Next move a position that the caller holds, treating the
 * entries of all modules as one list from oldest to newest; the log itself remembers no position.
 * Modules and entries are owned through raw pointers that Clear frees, so entry pointers taken
 * before Clear or Read dangle afterwards. Write and Read must keep the same field order, and Read
 * holds string lengths and entry counts against the bytes left in the file.
 */
#include "ui/MessageLog.h"
#include "core/LittleEndian.h"

#include <new>
#include <string.h>

#include "ui/MessageSkip.h"

namespace {

const char kMagic[4] = {'M', 'L', 'O', 'G'};
const char kModuleName[] = "MLOGMODULE";
// A module on file is at least its name and its count; an entry at least its three lengths.
enum { kModuleMin = MSGLOG_NAME_SIZE + 4, kEntryMin = 12 };

bool PutInt(FILE* f, int32_t v)
{
    uint8_t b[4];
    leWrite32(b, (uint32_t)v);
    return fwrite(b, 1, 4, f) == 4;
}

bool PutString(FILE* f, const std::string& s)
{
    // Cuts the string at its first NUL, so the length written matches the bytes behind it: a
    // 5-byte string with a NUL at index 2 is stored as length 2 and two bytes.
    size_t n = strnlen(s.c_str(), s.size());
    return PutInt(f, (int32_t)n) && (n == 0 || fwrite(s.data(), 1, n, f) == n);
}

// Reads within the bytes left in the file, so that no length read can ask for more than is there.
struct Reader {
    FILE* f;
    long left;

    bool Bytes(void* p, long n)
    {
        // Tests n against left before fread, so a length that is too large reads nothing; left
        // shrinks only after a full read and so keeps matching the file position.
        if (n < 0 || n > left || fread(p, 1, (size_t)n, f) != (size_t)n)
            return false;
        left -= n;
        return true;
    }
    bool Int(int32_t* v)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        *v = leReadS32(b);
        return true;
    }
    bool String(std::string* s)
    {
        int32_t n;
        // The length is compared with left before the string is sized, so a damaged length of
        // 2000000000 in a short file fails here and allocates nothing.
        if (!Int(&n) || n < 0 || n > left)
            return false;
        try {
            s->assign((size_t)n, '\0');
        } catch (const std::bad_alloc&) {
            return false;
        }
        return n == 0 || Bytes(&(*s)[0], n);
    }
};

// Measures from the current position to the end of the file and seeks back, so the block may start
// anywhere in the file; -1 on failure, which Read turns down before its first read.
long BytesLeft(FILE* f)
{
    long here = ftell(f);
    if (here < 0 || fseek(f, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(f);
    if (fseek(f, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

void DeleteModule(MsgLogModule* m)
{
    for (MsgLogEntry* e : m->entries)
        delete e;
    delete m;
}

}  // namespace

CMessageLog::CMessageLog() {}

CMessageLog::~CMessageLog() { Clear(); }

void CMessageLog::Clear()
{
    for (MsgLogModule* m : m_modules)
        DeleteModule(m);
    m_modules.clear();
}

int CMessageLog::Count() const
{
    int n = 0;
    for (const MsgLogModule* m : m_modules)
        n += (int)m->entries.size();
    return n;
}

MsgLogModule* CMessageLog::FindModule(const char* name) const
{
    // mskip_NamesEqual looks at 31 bytes at most, which fits because MSGLOG_NAME_SIZE and
    // MSKIP_NAME_SIZE are both 32; change them together.
    for (MsgLogModule* m : m_modules) {
        if (mskip_NamesEqual(m->name, name ? name : ""))
            return m;
    }
    return nullptr;
}

MsgLogModule* CMessageLog::AddModule(const char* name)
{
    MsgLogModule* m = new (std::nothrow) MsgLogModule;
    if (!m)
        return nullptr;
    memset(m->name, 0, sizeof m->name);
    strncpy(m->name, name ? name : "", MSGLOG_NAME_SIZE - 1);
    try {
        m_modules.push_back(m);
    } catch (const std::bad_alloc&) {
        delete m;
        return nullptr;
    }
    return m;
}

bool CMessageLog::FindEntry(const MsgLogModule* module, int32_t id, const char* text) const
{
    // The first entry with the id decides: with (7, "A") and (7, "B") stored, asking for (7, "B")
    // gives false and Add appends it again.
    for (const MsgLogEntry* e : module->entries) {
        if (e->id == id)
            return e->text == (text ? text : "");
    }
    return false;
}

bool CMessageLog::Add(int32_t id, const char* keyName, const char* speaker, const char* text,
                      const char* voice)
{
    MsgLogModule* m = FindModule(kModuleName);
    if (!m)
        m = AddModule(kModuleName);
    if (!m)
        return false;
    if (FindEntry(m, id, text))
        return true;
    try {
        MsgLogEntry* e = new MsgLogEntry;
        e->id = id;
        e->name = speaker ? speaker : "";
        e->text = text ? text : "";
        e->voice = voice ? voice : "";
        try {
            m->entries.push_back(e);
        } catch (const std::bad_alloc&) {
            delete e;
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CMessageLog::Prev(MsgLogPos* pos, const MsgLogEntry** entry) const
{
    if (pos->module < 0) {
        // From no position: the newest entry.
        for (int m = (int)m_modules.size() - 1; m >= 0; --m) {
            if (!m_modules[m]->entries.empty()) {
                pos->module = m;
                pos->entry = (int)m_modules[m]->entries.size() - 1;
                *entry = m_modules[m]->entries[pos->entry];
                return true;
            }
        }
        return false;
    }
    // Steps back one entry, and from a module's start to the end of the module before it: with
    // three entries in module 0, position (1, 0) becomes (0, 2). An empty module gives e = -1 and
    // is passed over.
    int m = pos->module, e = pos->entry - 1;
    while (m >= 0 && m < (int)m_modules.size()) {
        if (e >= 0 && e < (int)m_modules[m]->entries.size()) {
            pos->module = m;
            pos->entry = e;
            *entry = m_modules[m]->entries[e];
            return true;
        }
        if (--m >= 0)
            e = (int)m_modules[m]->entries.size() - 1;
    }
    // Nothing older: the position is parked at (0, 0) and entry is left as it was.
    pos->module = 0;
    pos->entry = 0;
    return false;
}

bool CMessageLog::Next(MsgLogPos* pos, const MsgLogEntry** entry) const
{
    int m, e;
    if (pos->module < 0) {
        if (m_modules.empty())
            return false;
        m = 0;
        e = 0;
    } else {
        m = pos->module;
        e = pos->entry + 1;
    }
    while (m >= 0 && m < (int)m_modules.size()) {
        if (e >= 0 && e < (int)m_modules[m]->entries.size()) {
            pos->module = m;
            pos->entry = e;
            *entry = m_modules[m]->entries[e];
            return true;
        }
        ++m;
        e = 0;
    }
    // Past the end: stay on the newest entry.
    for (int k = (int)m_modules.size() - 1; k >= 0; --k) {
        if (!m_modules[k]->entries.empty()) {
            pos->module = k;
            pos->entry = (int)m_modules[k]->entries.size() - 1;
            return false;
        }
    }
    pos->module = 0;
    pos->entry = 0;
    return false;
}

bool CMessageLog::IsTop(const MsgLogPos& pos) const { return pos.module == 0 && pos.entry == 0; }

bool CMessageLog::IsLast(const MsgLogPos& pos) const
{
    if (m_modules.empty())
        return false;
    int m = (int)m_modules.size() - 1;
    return pos.module == m && pos.entry == (int)m_modules[m]->entries.size() - 1;
}

bool CMessageLog::Write(FILE* f) const
{
    if (!f || fwrite(kMagic, 1, 4, f) != 4 || !PutInt(f, MSGLOG_VERSION) ||
        !PutInt(f, (int32_t)m_modules.size()))
        return false;
    for (const MsgLogModule* m : m_modules) {
        if (fwrite(m->name, 1, MSGLOG_NAME_SIZE, f) != MSGLOG_NAME_SIZE ||
            !PutInt(f, (int32_t)m->entries.size()))
            return false;
        for (const MsgLogEntry* e : m->entries) {
            if (!PutString(f, e->name) || !PutString(f, e->text) || !PutString(f, e->voice))
                return false;
        }
    }
    return true;
}

bool CMessageLog::Read(FILE* f)
{
    Clear();
    if (!f)
        return false;
    Reader r = {f, BytesLeft(f)};
    char magic[4];
    int32_t version, count;
    if (r.left < 0 || !r.Bytes(magic, 4) || memcmp(magic, kMagic, 4) != 0 || !r.Int(&version) ||
        version != MSGLOG_VERSION || !r.Int(&count) || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (r.left < kModuleMin)
            return false;
        MsgLogModule* m = new (std::nothrow) MsgLogModule;
        if (!m)
            return false;
        int32_t n;
        // Since an entry takes at least 12 bytes, 30 bytes left allow n up to 2. n is sure to be
        // set only when ok holds, so the loop below tests ok first.
        bool ok = r.Bytes(m->name, MSGLOG_NAME_SIZE) && r.Int(&n) && n >= 0 && n <= r.left / kEntryMin;
        m->name[MSGLOG_NAME_SIZE - 1] = '\0';
        for (int32_t k = 0; ok && k < n; ++k) {
            MsgLogEntry* e = new (std::nothrow) MsgLogEntry;
            if (!e) {
                ok = false;
                break;
            }
            // Restored entries share this id, so a message logged later under another id is
            // appended even when the same text was restored.
            e->id = MSGLOG_NO_ID;
            ok = r.String(&e->name) && r.String(&e->text) && r.String(&e->voice);
            if (ok) {
                try {
                    m->entries.push_back(e);
                } catch (const std::bad_alloc&) {
                    ok = false;
                }
            }
            // An entry that failed is not in the vector, so it is freed here, and DeleteModule
            // below frees only the ones attached.
            if (!ok)
                delete e;
        }
        if (ok) {
            try {
                m_modules.push_back(m);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (!ok) {
            DeleteModule(m);
            return false;
        }
    }
    return true;
}
CMessageLog msgLog;
