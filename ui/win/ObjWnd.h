// Object windows: trees of parts (frame, picture, button, scroll bar) read from a window
// definition file. The registry objwndMap owns each window's root by window id; the system
// windows and the script reach the parts by (window id, part id). A part owns its sprites and
// children; attaching puts the sprites at the end of a layer's list, detaching takes them out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/WddFile.h"

class CArcFile;
class CButtonSprite;
class CLayer;
class CSprite;

class CObjWnd {
public:
    CObjWnd();
    virtual ~CObjWnd();

    virtual bool Load(CArcFile* archive, const WddRecord* record);
    virtual void Clear();
    virtual void SetParent(CObjWnd* parent);
    virtual void Move(int x, int y);
    virtual bool Attach(CLayer* layer, int on);
    virtual void GetSize(int* w, int* h);
    virtual bool OnClick(int buttonId);

    bool IsAttached() const { return m_bAttached != 0; }
    void CalcPosition(CObjWnd* parent);
    // Depth-first, this part first; null when none has the id.
    CObjWnd* Find(int id);
    void AddChild(CObjWnd* part);
    // Deletes the direct child with the id; false when there is none.
    bool RemoveChild(int id);

    int m_nId;
    int m_nType;
    int m_nX, m_nY, m_nW, m_nH;
    std::string m_name;
    int m_nAbsX, m_nAbsY;
    CObjWnd* m_pParent;
    std::vector<CObjWnd*> m_children;
    int m_bAttached;
    CLayer* m_pLayer;
    int m_nOriginX, m_nOriginY;
    int m_nReserved1, m_nReserved2;

protected:
    bool AttachChildren(CLayer* layer, int on);
    void DeleteChildren();
};

// Types 2 (a CSprite) and 3 (a CButtonSprite whose button id is the part id).
class CObjWndPicture : public CObjWnd {
public:
    CObjWndPicture();
    ~CObjWndPicture() override;

    bool Load(CArcFile* archive, const WddRecord* record) override;
    void Clear() override;
    void SetParent(CObjWnd* parent) override;
    void Move(int x, int y) override;
    bool Attach(CLayer* layer, int on) override;

    bool CreateSprite(CArcFile* archive, const char* image);
    CSprite* GetSprite() const { return m_pSprite; }

    CSprite* m_pSprite;

private:
    void PlaceSprite();
};

// Type 4: button A, the track, button B and the thumb, laid out along the bar.
class CObjWndScrollBar : public CObjWnd {
public:
    CObjWndScrollBar();
    ~CObjWndScrollBar() override;

    bool Load(CArcFile* archive, const WddRecord* record) override;
    void Clear() override;
    void SetParent(CObjWnd* parent) override;
    void Move(int x, int y) override;
    bool Attach(CLayer* layer, int on) override;
    bool OnClick(int buttonId) override;

    bool ReadSbd(CArcFile* archive, const char* name, SbdDef* def);
    bool CreateSprites(CArcFile* archive, const SbdDef& def);
    void SetRange(int range);
    void SetPos(int position);
    int GetPos() const { return (int)m_fPos; }
    bool Dec();
    bool Inc();

    int m_nVertical;
    CSprite* m_pTrack;
    CSprite* m_pThumb;
    CButtonSprite* m_pButtonA;
    CButtonSprite* m_pButtonB;
    int m_nRange;
    float m_fStep;
    float m_fPos;
    int m_nButtonAId, m_nButtonBId;

private:
    void Layout();
    void PlaceThumb();
    bool Step(int delta);
    void DeleteSprites();
};

enum { OBJWND_TABLE_SIZE = 42, OBJWND_MESSAGE = 100, OBJWND_POPUP = 102 };

extern std::map<int, CObjWnd*> objwndMap;

// The window id, or 0 when the window cannot be loaded.
int objwndLoad(CArcFile* archive, int windowId);
// objwndLoad for a caller that reaches the window by its table id: the root, or null (and
// nothing registered) when the file's root carries another id or that id is already registered.
CObjWnd* objwndLoadAs(CArcFile* archive, int windowId);
// The root's id, or -1; nothing stays registered on failure.
int objwndCreate(CArcFile* archive, const char* fileName);
const char* objwndGetName(int windowId);
bool objwndReadWdd(CArcFile* archive, const char* fileName, std::vector<WddRecord>* records);
CObjWnd* objwndCreatePart(const WddRecord* record);
void objwndRegist(int id, CObjWnd* root);
CObjWnd* objwndGet(int id);
void objwndDestroy(int id);
void objwndErase(int id);
void objwndDestroyAll();

// Shortcuts by (window id, part id); a missing window or part does nothing.
void objwndSetScrollRange(int window, int part, int range);
void objwndSetScrollPos(int window, int part, int position);
int objwndGetScrollPos(int window, int part);   // -1 when missing
void objwndScrollDec(int window, int part);
void objwndScrollInc(int window, int part);
// The sprite of a picture or button part, or null. With raise set an attached part is detached
// and attached again, so its sprite is drawn on top and owns its hit region again.
CSprite* objwndGetSprite(int window, int part, int raise);
CButtonSprite* objwndGetButton(int window, int part, int raise);
