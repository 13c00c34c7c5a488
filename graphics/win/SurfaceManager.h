// The surface cache: loads a picture once and hands the same surface to every user, counting
// references; a user gives its reference back by name and the surface goes with the last one.
// Mode 0 makes CDIB32 surfaces (2D emulation mode), mode 1 CTexture surfaces (3D mode).
// Keys are the surfaces' own names, compared with lstrcmpiA. Main thread only.
#pragma once

#include <windows.h>
#include <d3d8.h>

class CArcFile;
class CSurface;

enum { SURFACE_CACHE_DIB32 = 0, SURFACE_CACHE_TEXTURE = 1 };

class CSurfaceManager {
public:
    explicit CSurfaceManager(int mode);
    ~CSurfaceManager();

    // The cached surface with one more reference, or a newly loaded one; null on failure
    // (nothing is kept for a failed load). device is used in mode 1 only.
    CSurface* Get(CArcFile* archive, const char* name, IDirect3DDevice8* device);
    void Release(const char* name);
    // Deletes every surface, whatever the counts.
    void Clear();

    int Count() const;
    // References held on the surface of that name; 0 when it is not cached.
    int RefCount(const char* name) const;

    struct Entry {
        CSurface* pSurface;
        int nRefs;
        Entry* pPrev;
        Entry* pNext;
    };

    int m_nMode;
    Entry* m_pFirst;
    Entry* m_pLast;

private:
    Entry* Find(const char* name) const;
    void Unlink(Entry* entry);
};

extern CSurfaceManager* surfaceManager;
