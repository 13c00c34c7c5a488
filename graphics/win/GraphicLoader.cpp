/*
 * Turns a picture in a stdio stream into pixels in m_dib, or reads just its size and alpha. Load
 * walks a table of decoders; each wraps the stream for the image codec, passes allocIntoDIB as the
 * allocator so that the pixels land in the DIB without a further copy, and closes through
 * finishAttempt. The probes share probeWith and touch no DIB. Both paths rely on the starting
 * position being restored between formats, since each format has to be recognised from the same
 * first bytes.
 */
#include "graphics/win/GraphicLoader.h"

#include "graphics/ImageCodec.h"
#include "core/Log.h"

// Called back by a decoder with the picture's dimensions. The rows stay owned by the DIB; null
// tells the decoder that CreateDIB failed.
static uint8_t** allocIntoDIB(void* ctx, int width, int height, int bitsPerPixel)
{
    CDIB* dib = static_cast<CDIB*>(ctx);
    if (!dib->CreateDIB(width, height, bitsPerPixel))
        return nullptr;
    return dib->m_ppRows;
}

static void setOut(const ImgInfo& info, int* width, int* height, int* alpha)
{
    if (width)
        *width = info.width;
    if (height)
        *height = info.height;
    if (alpha)
        *alpha = info.alpha;
}

CGraphicLoader::CGraphicLoader() : m_nFormat(GRAPHIC_NONE), m_nWidth(0), m_nHeight(0), m_bAlpha(0)
{
}

CGraphicLoader::~CGraphicLoader()
{
    m_dib.Release();
}

bool CGraphicLoader::Load(FILE* fp)
{
    // -1 stands for both a null stream and a failed ftell. The old picture is dropped before this
    // is checked, so a failed Load does not leave the previous one behind.
    long start = fp ? ftell(fp) : -1;
    m_dib.Release();
    m_nFormat = GRAPHIC_NONE;
    m_nWidth = m_nHeight = m_bAlpha = 0;
    if (start < 0) {
        ErrorLog("CGraphicLoader::Load失敗。不正なファイルアクセス。%d\n", (int)start);
        return false;
    }
    int width = 0, height = 0, alpha = 0;
    // Each format is tried from the same place; a signature that does not match is no error.
    typedef bool (CGraphicLoader::*Decoder)(FILE*, int*, int*, int*);
    static const Decoder decoders[] = {&CGraphicLoader::LoadBMP, &CGraphicLoader::LoadPNG,
                                       &CGraphicLoader::LoadJPEG};
    // Runs parallel to decoders, so index i must mean the same format in both. For a PNG, i = 0
    // fails in LoadBMP, the stream is rewound, and i = 1 succeeds and stores GRAPHIC_PNG.
    static const int formats[] = {GRAPHIC_BMP, GRAPHIC_PNG, GRAPHIC_JPEG};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && fseek(fp, start, SEEK_SET) != 0) {
            ErrorLog("CGraphicLoader::Load失敗。不正なファイルアクセス。%d\n", (int)start);
            return false;
        }
        if ((this->*decoders[i])(fp, &width, &height, &alpha)) {
            m_nFormat = formats[i];
            m_nWidth = width;
            m_nHeight = height;
            m_bAlpha = alpha;
            return true;
        }
    }
    // The last rewind also picks the message: a stream that cannot seek is an access error,
    // otherwise no decoder accepted the data.
    if (fseek(fp, start, SEEK_SET) != 0)
        ErrorLog("CGraphicLoader::Load失敗。不正なファイルアクセス。%d\n", (int)start);
    else
        ErrorLog("CGraphicLoader::Load失敗。未対応の画像フォーマット。\n");
    return false;
}

void CGraphicLoader::GetSize(int* width, int* height) const
{
    if (width)
        *width = m_nWidth;
    if (height)
        *height = m_nHeight;
}

bool CGraphicLoader::Draw(HDC dc)
{
    if (!dc || !m_dib.m_hDC)
        return false;
    // SRCCOPY copies the colours as they are, so m_bAlpha has no influence here.
    return BitBlt(dc, 0, 0, m_nWidth, m_nHeight, m_dib.m_hDC, 0, 0, SRCCOPY) != FALSE;
}

// Ends a decoder attempt: a failure leaves no picture and the stream where it was.
static bool finishAttempt(CDIB* dib, FILE* fp, long start, ImgResult res, const ImgInfo& info,
                          int* width, int* height, int* alpha)
{
    // info is read only on success; after a failure the caller's width, height and alpha stay as
    // they were.
    if (res == IMG_OK) {
        setOut(info, width, height, alpha);
        return true;
    }
    // A decoder can fail after allocIntoDIB has made the DIB, so a partly filled one is dropped
    // before the next format uses m_dib.
    dib->Release();
    fseek(fp, start, SEEK_SET);
    return false;
}

bool CGraphicLoader::LoadBMP(FILE* fp, int* width, int* height, int* alpha)
{
    long start = ftell(fp);
    ImgStream s;
    imgStreamFromFile(&s, fp);
    ImgInfo info;
    ImgResult res = imgDecodeBMP(&s, allocIntoDIB, &m_dib, &info);
    return finishAttempt(&m_dib, fp, start, res, info, width, height, alpha);
}

// Works like LoadBMP but also logs why a decode failed. Load still goes on to JPEG afterwards, so
// a damaged PNG can leave two messages: the one from here and the unsupported-format one.
bool CGraphicLoader::LoadPNG(FILE* fp, int* width, int* height, int* alpha)
{
    long start = ftell(fp);
    ImgStream s;
    imgStreamFromFile(&s, fp);
    ImgInfo info;
    ImgResult res = imgDecodePNG(&s, allocIntoDIB, &m_dib, &info);
    switch (res) {
    case IMG_OK:
    case IMG_ERR_SIGNATURE:   // not a PNG: the next format is tried, quietly
        break;
    case IMG_ERR_READ:
        ErrorLog("CGraphicLoader::LoadPNG失敗。%dバイトの読み込み失敗\n", IMG_PNG_SIGNATURE_SIZE);
        break;
    case IMG_ERR_LIBRARY:
        ErrorLog("CGraphicLoader::LoadPNG失敗。ライブラリ初期化失敗。\n");
        break;
    case IMG_ERR_FORMAT:
        ErrorLog("CGraphicLoader::LoadPNG失敗。未対応フォーマット。(bit_depth=%d, color_type=%08x…RGB:%08x/RGBA:%08x)\n",
                 info.bitDepth, info.colorType, IMG_PNG_RGB, IMG_PNG_RGBA);
        break;
    case IMG_ERR_ALLOC:
        ErrorLog("CGraphicLoader::LoadPNG失敗。CreateDIB失敗。(width=%d, height=%d, iBPP=%d)\n",
                 info.width, info.height, info.bitsPerPixel);
        break;
    default:
        ErrorLog("CGraphicLoader::LoadPNG失敗。データが壊れている。\n");
        break;
    }
    bool ok = finishAttempt(&m_dib, fp, start, res, info, width, height, alpha);
    // finishAttempt rewinds only after a failure, so a decoded PNG needs this seek to end at its
    // starting position.
    if (ok)
        fseek(fp, start, SEEK_SET);
    return ok;
}

bool CGraphicLoader::LoadJPEG(FILE* fp, int* width, int* height, int* alpha)
{
    long start = ftell(fp);
    ImgStream s;
    imgStreamFromFile(&s, fp);
    ImgInfo info;
    // IMG_JPEG_RGB_ONLY goes to the decoder alone; imgProbeJPEG takes no such argument, so a
    // successful probe does not promise a successful load.
    ImgResult res = imgDecodeJPEG(&s, allocIntoDIB, &m_dib, &info, IMG_JPEG_RGB_ONLY);
    return finishAttempt(&m_dib, fp, start, res, info, width, height, alpha);
}

typedef ImgResult (*ProbeFn)(ImgStream*, ImgInfo*);

// Does not restore the stream position itself; ProbeImage does that after each try.
static bool probeWith(ProbeFn probe, FILE* fp, int* width, int* height, int* alpha)
{
    ImgStream s;
    imgStreamFromFile(&s, fp);
    ImgInfo info;
    if (probe(&s, &info) != IMG_OK)
        return false;
    setOut(info, width, height, alpha);
    return true;
}

bool CGraphicLoader::ProbeBMP(FILE* fp, int* width, int* height, int* alpha)
{
    return probeWith(imgProbeBMP, fp, width, height, alpha);
}

bool CGraphicLoader::ProbePNG(FILE* fp, int* width, int* height, int* alpha)
{
    return probeWith(imgProbePNG, fp, width, height, alpha);
}

bool CGraphicLoader::ProbeJPEG(FILE* fp, int* width, int* height, int* alpha)
{
    return probeWith(imgProbeJPEG, fp, width, height, alpha);
}

bool CGraphicLoader::ProbeImage(FILE* fp, int* width, int* height, int* alpha)
{
    long start = fp ? ftell(fp) : -1;
    if (start < 0)
        return false;
    static const ProbeFn probes[] = {imgProbeBMP, imgProbePNG, imgProbeJPEG};
    for (ProbeFn probe : probes) {
        bool ok = probeWith(probe, fp, width, height, alpha);
        // Rewinds before looking at ok, so a match restores the position too. If the seek fails
        // the result is false, even though the outputs may already be filled in.
        if (fseek(fp, start, SEEK_SET) != 0)
            return false;
        if (ok)
            return true;
    }
    return false;
}
