/*
 * Remembers which message ids were shown under each module name and keeps them in a file between
 * runs. Check is the working call: it finds or makes the module, searches its ids and may add the
 * new one. LoadFrom fills the same list from disk and sets m_bKeepFile when it meets a file it
 * could not take in whole; SaveTo obeys that flag, so a load should come before the first save.
 * Saving writes a temporary file and swaps it in by renames. The list owns its modules, which live
 * until Clear or the next load.
 */
#include "ui/MessageSkip.h"
#include "core/LittleEndian.h"

#include <errno.h>
#include <new>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "ui/LineBreak.h"
#include "core/SjisText.h"

namespace {

const char kMagic[4] = {'S', 'K', 'I', 'P'};
const char kSaveFolder[] = "Save";
const char kTempName[] = "_mskip.tmp";
const char kBackupName[] = "_mskip.bak";
#ifdef _WIN32
const char kSep[] = "\\";
#else
const char kSep[] = "/";
#endif

enum { kPathSize = 1024 };

bool PutInt(FILE* f, int32_t v)
{
    uint8_t b[4];
    leWrite32(b, (uint32_t)v);
    return fwrite(b, 1, 4, f) == 4;
}

bool GetInt(FILE* f, int32_t* v)
{
    uint8_t b[4];
    if (fread(b, 1, 4, f) != 4)
        return false;
    *v = leReadS32(b);
    return true;
}

bool Join(char* out, const char* folder, const char* name)
{
    // snprintf returns the length the whole path needs, so a result of kPathSize or more means the
    // path was cut, and it is refused.
    int n = snprintf(out, kPathSize, "%s%s%s", folder, kSep, name);
    return n > 0 && n < kPathSize;
}

// The current directory's Save folder.
bool SaveFolder(char* out)
{
    char cwd[kPathSize];
#ifdef _WIN32
    if (!_getcwd(cwd, sizeof cwd))
#else
    if (!getcwd(cwd, sizeof cwd))
#endif
        return false;
    return Join(out, cwd, kSaveFolder);
}

// An existing folder counts as success and an existing plain file as failure; only the last level
// of the path is created.
bool MakeFolder(const char* path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return (st.st_mode & S_IFMT) == S_IFDIR;
#ifdef _WIN32
    return _mkdir(path) == 0;
#else
    return mkdir(path, 0777) == 0;
#endif
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

long FileSize(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long size = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

void DeleteModules(std::vector<MsgSkipModule*>* modules)
{
    for (MsgSkipModule* m : *modules)
        delete m;
    modules->clear();
}

}  // namespace

bool mskip_NamesEqual(const char* a, const char* b)
{
    // Set when the next byte is the second half of a Shift-JIS character. Such a byte can have the
    // value of an ASCII letter: 0x83 0x41 and 0x83 0x61 are different characters, and folding the
    // second byte would make them equal.
    bool trail = false;
    // Stops after 31 bytes, so a longer name still matches the module that AddModule stored under
    // its first 31 bytes, and no second module is made.
    for (int i = 0; i < MSKIP_NAME_SIZE - 1; ++i) {
        uint8_t x = (uint8_t)a[i], y = (uint8_t)b[i];
        if (trail) {
            if (x != y)
                return false;
            trail = false;
        } else {
            if (asciiFold(x) != asciiFold(y))
                return false;
            trail = sjisIsLeadByte(x);
        }
        if (!x)
            return true;
    }
    return true;
}

CMessageSkip::CMessageSkip() : m_bKeepFile(false) {}

CMessageSkip::~CMessageSkip() { Clear(); }

void CMessageSkip::Clear() { DeleteModules(&m_modules); }

MsgSkipModule* CMessageSkip::FindModule(const char* name) const
{
    if (!name)
        name = "";
    for (MsgSkipModule* m : m_modules) {
        if (mskip_NamesEqual(m->name, name))
            return m;
    }
    return nullptr;
}

MsgSkipModule* CMessageSkip::AddModule(const char* name)
{
    MsgSkipModule* m = new (std::nothrow) MsgSkipModule;
    if (!m)
        return nullptr;
    memset(m->name, 0, sizeof m->name);
    strncpy(m->name, name ? name : "", MSKIP_NAME_SIZE - 1);
    if (!PushModule(m)) {
        delete m;
        return nullptr;
    }
    return m;
}

bool CMessageSkip::PushModule(MsgSkipModule* module)
{
    try {
        m_modules.push_back(module);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CMessageSkip::PushId(MsgSkipModule* module, int32_t id)
{
    try {
        module->ids.push_back(id);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int CMessageSkip::Check(const char* name, int32_t id, bool mark)
{
    MsgSkipModule* m = FindModule(name);
    if (!m)
        m = AddModule(name);
    if (!m)
        return MSKIP_NO_MODULE;
    for (int32_t v : m->ids) {
        if (v == id)
            return MSKIP_READ;
    }
    // The answer describes the state before the call, so a first marking still returns unread,
    // even when PushId runs out of memory.
    if (mark)
        PushId(m, id);
    return MSKIP_UNREAD;
}

bool CMessageSkip::Load(const char* fileName)
{
    char folder[kPathSize];
    if (!SaveFolder(folder)) {
        Clear();
        return false;
    }
    return LoadFrom(folder, fileName);
}

bool CMessageSkip::Save(const char* fileName)
{
    char folder[kPathSize];
    if (!SaveFolder(folder))
        return false;
    return SaveTo(folder, fileName);
}

bool CMessageSkip::LoadFrom(const char* folder, const char* fileName)
{
    Clear();
    m_bKeepFile = false;
    char path[kPathSize];
    if (!folder || !fileName || !Join(path, folder, fileName))
        return false;
    FILE* f = fopen(path, "rb");
    if (!f) {
        // A file that is there but cannot be opened still holds a history.
        m_bKeepFile = errno != ENOENT && FileExists(path);
        return false;
    }
    // left counts the bytes behind the 12-byte header. A failed size gives -13 and a file under 12
    // bytes also goes negative, so both are refused before a read.
    long left = FileSize(f) - MSKIP_HEADER_SIZE;
    char magic[4];
    int32_t version = 0, count = 0;
    if (left < 0 || fread(magic, 1, 4, f) != 4 || memcmp(magic, kMagic, 4) != 0 ||
        !GetInt(f, &version) || version != MSKIP_VERSION || !GetInt(f, &count) || count < 0) {
        fclose(f);
        m_bKeepFile = true;
        return false;
    }
    bool damaged = false;
    for (int32_t i = 0; i < count; ++i) {
        if (left < MSKIP_MODULE_HEAD_SIZE) {
            damaged = true;   // the count promises more modules than the file holds
            break;
        }
        MsgSkipModule* m = new (std::nothrow) MsgSkipModule;
        int32_t n = 0;
        bool ok = m && fread(m->name, 1, MSKIP_NAME_SIZE, f) == MSKIP_NAME_SIZE && GetInt(f, &n);
        left -= MSKIP_MODULE_HEAD_SIZE;
        if (ok) {
            m->name[MSKIP_NAME_SIZE - 1] = '\0';
            // Dividing left instead of multiplying n keeps the test free of overflow: with 42
            // bytes left, n may be 10 at most.
            ok = n >= 0 && n <= left / 4;
        }
        if (ok) {
            try {
                m->ids.resize((size_t)n);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        for (int32_t k = 0; ok && k < n; ++k)
            ok = GetInt(f, &m->ids[(size_t)k]);
        if (ok) {
            left -= 4 * (long)n;
            ok = PushModule(m);
        }
        if (!ok) {
            delete m;
            damaged = true;
            // A count beyond the file leaves nothing to read behind it.
            if (n < 0 || n > left / 4)
                break;
        }
    }
    fclose(f);
    m_bKeepFile = damaged;
    // True only tells that some module was read: a damaged file can give true with m_bKeepFile
    // set, and a whole file with no modules gives false with it clear.
    return !m_modules.empty();
}

bool CMessageSkip::SaveTo(const char* folder, const char* fileName)
{
    if (!folder || !fileName || !*fileName)
        return false;
    char temp[kPathSize], target[kPathSize], backup[kPathSize];
    if (!Join(temp, folder, kTempName) || !Join(target, folder, fileName) ||
        !Join(backup, folder, kBackupName))
        return false;
    // A history that could not be read is not replaced by what this run knows.
    if (m_bKeepFile && FileExists(target))
        return false;
    if (!MakeFolder(folder))
        return false;
    FILE* f = fopen(temp, "wb");
    if (!f)
        return false;
    bool ok = fwrite(kMagic, 1, 4, f) == 4 && PutInt(f, MSKIP_VERSION) &&
              PutInt(f, (int32_t)m_modules.size());
    for (size_t i = 0; ok && i < m_modules.size(); ++i) {
        const MsgSkipModule* m = m_modules[i];
        ok = fwrite(m->name, 1, MSKIP_NAME_SIZE, f) == MSKIP_NAME_SIZE &&
             PutInt(f, (int32_t)m->ids.size());
        for (size_t k = 0; ok && k < m->ids.size(); ++k)
            ok = PutInt(f, m->ids[k]);
    }
    // fclose flushes the last buffered bytes, so a full disk may show only here; the renames must
    // wait for its result.
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        remove(temp);
        return false;
    }
    // The old file steps aside until the new one has its name, so one of them always exists.
    bool hadTarget = FileExists(target);
    // A leftover backup has to go first, since on Windows rename fails when the new name exists.
    remove(backup);
    if (hadTarget && rename(target, backup) != 0) {
        remove(temp);
        return false;
    }
    // If the new file cannot take the name, the old one gets it back.
    if (rename(temp, target) != 0) {
        if (hadTarget)
            rename(backup, target);
        remove(temp);
        return false;
    }
    if (hadTarget)
        remove(backup);
    return true;
}
CMessageSkip msgSkip;
