/*
 * Keeps loaded surfaces in a doubly linked list and shares them by name. Get searches the list and
 * loads only on a miss, and Release removes the entry when its count reaches zero. The mode given
 * to the constructor fixes the kind of surface for the life of the cache, and sprites cast their
 * images on the strength of it.
 */
#include "graphics/win/SurfaceManager.h"

#include "graphics/win/DIB32.h"
#include "graphics/win/Texture.h"

#include <new>

CSurfaceManager* surfaceManager = nullptr;

CSurfaceManager::CSurfaceManager(int mode) : m_nMode(mode), m_pFirst(nullptr), m_pLast(nullptr)
{
}

CSurfaceManager::~CSurfaceManager()
{
    Clear();
}

CSurfaceManager::Entry* CSurfaceManager::Find(const char* name) const
{
    if (!name)
        return nullptr;
    for (Entry* e = m_pFirst; e; e = e->pNext) {
        if (lstrcmpiA(e->pSurface->GetName(), name) == 0)
            return e;
    }
    return nullptr;
}

// Joins the neighbours, or moves the list's ends when there is no neighbour. The entry keeps its
// own links and is not freed.
void CSurfaceManager::Unlink(Entry* entry)
{
    (entry->pPrev ? entry->pPrev->pNext : m_pFirst) = entry->pNext;
    (entry->pNext ? entry->pNext->pPrev : m_pLast) = entry->pPrev;
}

// A new surface of the cache's kind, loaded; null when it cannot be made or loaded.
static CSurface* loadSurface(int mode, CArcFile* archive, const char* name, IDirect3DDevice8* device)
{
    if (mode == SURFACE_CACHE_DIB32) {
        CDIB32* dib = new (std::nothrow) CDIB32;
        if (dib && !dib->Load(archive, name)) {
            delete dib;
            dib = nullptr;
        }
        return dib;
    }
    if (mode == SURFACE_CACHE_TEXTURE) {
        CTexture* texture = new (std::nothrow) CTexture;
        if (texture && !texture->Load(archive, device, name)) {
            delete texture;
            texture = nullptr;
        }
        return texture;
    }
    return nullptr;
}

CSurface* CSurfaceManager::Get(CArcFile* archive, const char* name, IDirect3DDevice8* device)
{
    if (!name)
        return nullptr;
    // A hit depends on the name alone: archive and device are ignored, so the same name in another
    // archive yields the surface loaded first.
    if (Entry* e = Find(name)) {
        ++e->nRefs;
        return e->pSurface;
    }
    Entry* e = new (std::nothrow) Entry;
    if (!e)
        return nullptr;
    // Loaded before the entry is linked, so the list never holds an entry without a surface, and
    // Find can follow pSurface unchecked.
    e->pSurface = loadSurface(m_nMode, archive, name, device);
    if (!e->pSurface) {
        delete e;   // a failed load is not kept: the next Get tries again
        return nullptr;
    }
    e->nRefs = 1;
    e->pNext = nullptr;
    e->pPrev = m_pLast;
    (m_pLast ? m_pLast->pNext : m_pFirst) = e;
    m_pLast = e;
    return e->pSurface;
}

void CSurfaceManager::Release(const char* name)
{
    Entry* e = Find(name);
    if (!e)
        return;
    // After two Gets, the first Release leaves a count of 1 and the second deletes the surface.
    if (--e->nRefs > 0)
        return;
    Unlink(e);
    // The name may point into this very surface, as it does when a sprite releases its image, so
    // it must not be read from here on.
    delete e->pSurface;
    delete e;
}

// Pointers handed out by Get dangle afterwards, yet a sprite's destructor still reads its image's
// name while surfaceManager is set.
void CSurfaceManager::Clear()
{
    while (m_pFirst) {
        Entry* e = m_pFirst;
        Unlink(e);
        delete e->pSurface;
        delete e;
    }
}

int CSurfaceManager::Count() const
{
    int n = 0;
    for (Entry* e = m_pFirst; e; e = e->pNext)
        ++n;
    return n;
}

int CSurfaceManager::RefCount(const char* name) const
{
    Entry* e = Find(name);
    return e ? e->nRefs : 0;
}
