/*
 * Gives the program its picture-file rules on top of the imaging layer, plus a few geometry
 * routines. Two constant tables answer the lookups for error texts and format codes. The writes
 * made here, whether an encoded save or a plain copy, pass through withProtectionLifted, so a
 * read-only target is handled in one place. ConvertImageFile joins the parts: it decodes the
 * source, then either copies its bytes or resizes and saves. The functions keep no state between
 * calls.
 */
#include "imagehelpers.h"

#include "numbers.h"
#include "settings.h"

#include "imaging/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>

namespace {

// One row of the error table. Codes are negative, so first is the larger number and both ends
// belong to the range: {-30, -62} covers -45, since -45 <= -30 and -45 >= -62.
struct ErrorText
{
    int first; // the range runs downwards from first to last
    int last;
    const char* text;
};

// The ranges do not overlap, so the order of the rows does not matter to the search; keep it so
// when adding one. Gaps are allowed: -20 has no row and gets the fallback text.
constexpr ErrorText kErrorTexts[] = {
    {0, 0, "一般的なエラー。"},
    {-1, -1, "空きメモリが不足しています。"},
    {-3, -3, "空きメモリが不足しています。"},
    {-2, -2, "ビットマップハンドルが不正です。"},
    {-4, -4, "位置を検索中にエラーが発生しました。"},
    {-5, -5, "ファイル書き込み中にエラーが発生しました。"},
    {-6, -6, "ファイルが存在しません。処理を中止します。"},
    {-7, -7, "ファイル読み出し中にエラーが発生しました。"},
    {-8, -8, "無効なファイル名が指定されました。"},
    {-9, -9, "ファイルフォーマットが不正です。"},
    {-10, -10, "ファイルが見つかりません。"},
    {-11, -11, "WidthまたはHeightが不正です。"},
    {-12, -12, "写真フォーマットには対応していますが、このサブタイプには対応していません。"},
    {-13, -13, "無効なパラメータが渡されました。"},
    {-14, -14, "ファイルを開けません。"},
    {-15, -15, "圧縮フォーマットが不明です。"},
    {-16, -16, "サポートしていない機能です。"},
    {-17, -17, "VGAカードは256色(8-ビット)しかサポートしていません。"},
    {-18, -18, "プリンタエラーが発生しました。"},
    {-19, -19, "データチェック中にCRCチェックエラーが発生しました。"},
    {-21, -21, "無効なQファクタが指定されました。"},
    {-22, -22, "TARGAがインストールされていません。"},
    {-23, -23, "圧縮フォーマットが無効です。"},
    {-24, -24, "X軸の指定が正しくありません。"},
    {-25, -25, "Y軸の指定が正しくありません。"},
    {-26, -26, "ビデオモードが無効です。"},
    {-27, -27, "bits/pixel値が無効です。"},
    {-28, -28, "ウィンドウサイズが無効です。"},
    {-29, -29, "[Esc]キーが押されました。"},
    {-30, -62, "内部エラー"},
    {-63, -63, "固定パレットのデータが見つかりません。"},
    {-64, -64, "固定パレットのデータが見つかりません。"},
    {-65, -65, "スタンプが見つかりません。"},
    {-70, -70, "無効なGroup３ datです。"},
    {-71, -71, "Group３ codeのファイル終端です。"},
    {-72, -72, "Group３ codeのコード終端です。"},
    {-73, -73, "スキャンラインにファイルの終端（EOF）が存在しています。"},
    {-74, -77, "ライン終端コードの位置が不正です。"},
    {-78, -78, "バージョン番号が不正です。"},
    {-79, -79, "Twain - ソースマネージャが見つかりません。"},
    {-80, -80, "Twain - 原因不明の異常が発生しました。"},
    {-81, -81, "Twain - 操作の実行に必要なメモリがありません。"},
    {-82, -82, "Twain - データソースがありません。"},
    {-83, -83, "Twain - DSはすでに最大数のアプリケーションに接続されています。"},
    {-84, -84, "Twain - DSまたはDSMでエラーが発生しました。"},
    {-85, -85, "Twain - 不明な機能が指定されました。"},
    {-86, -86, "Twain - このMSG DG DATの組み合わせは認識できません。"},
    {-87, -87, "Twain - データパラメータが有効範囲を超えています。"},
    {-88, -88, "Twain - DG DAT MSGの有効範囲を超えています。"},
    {-89, -89, "Twain - デスティネーションのアプリケーションまたはDSM_Entry内のソースが不明です。"},
    {-90, -90, "Twain - 操作がキャンセルされました。"},
    {-91, -91, "パンウィンドウを作成できません。"},
    {-92, -92, "写真が足りません。"},
    {-100, -100, "ユーザーの操作により強制終了されました。"},
    {-101, -101, "不正なFlashPix形式です。"},
    {-102, -102, "書込みエラーです（FlashPix）。"},
    {-103, -103, "読込みエラーです（FlashPix）。"},
    {-104, -104, "ファイルが見つかりません（FlashPix）。"},
    {-105, -105, "色変換のエラーです（FlashPix）。"},
    {-106, -106, "サーバー初期化エラーです（FlashPix）。"},
    {-107, -107, "空きメモリが不足しています（FlashPix）。"},
    {-108, -108, "写真サイズが大きすぎます（FlashPix）。"},
    {-109, -109, "圧縮方法が不正です（FlashPix）。"},
    {-110, -110, "階調が不正です（FlashPix）。"},
    {-111, -111, "ハンドルが不正です（FlashPix）。"},
    {-112, -112, "線が多すぎます（FlashPix）。"},
    {-113, -113, "座標が不正です（FlashPix）。"},
    {-114, -114, "ファイルシステムがいっぱいです（FlashPix）。"},
    {-115, -115, "テーブルが見つかりません（FlashPix）。"},
    {-116, -116, "パラメータが大きすぎます（FlashPix）。"},
    {-117, -117, "表示エラーです（FlashPix）。"},
    {-118, -118, "表示を変換できません（FlashPix）。"},
    {-119, -119, "一般的なエラーです（FlashPix）。"},
    {-120, -120, "実装されていない機能です（FlashPix）。"},
    {-121, -121, "写真の情報が不正です（FlashPix）。"},
    {-122, -122, "JPEGテーブルが不正です（FlashPix）。"},
    {-123, -123, "JPEG識別子が不正です（FlashPix）。"},
    {-124, -124, "メモリ割当てが不正です（FlashPix）。"},
    {-125, -125, "メモリが管理されていません（FlashPix）。"},
    {-126, -126, "オブジェクトを生成できません（FlashPix）。"},
    {-127, -127, "拡張に失敗しました（FlashPix）。"},
    {-128, -128, "NULLポインタを解放しました（FlashPix）。"},
    {-129, -129, "タイルが不正です（FlashPix）。"},
    {-130, -130, "ファイルは使用中です（FlashPix）。"},
    {-131, -131, "ファイル作成エラーです（FlashPix）。"},
    {-132, -132, "ファイルはオープンされていません（FlashPix）。"},
    {-133, -133, "ユーザーにより強制終了されました（FlashPix）。"},
    {-134, -134, "OLEファイルエラーです（FlashPix）。"},
    {-140, -140, "無効なTIFFタグです。"},
    {-141, -141, "サムネイルのサイズが大きすぎるか、bits/pixelが不正です。"},
    {-142, -142, "サムネイルは在るが、データが不正です。 "},
    {-143, -143, "この機能を使うにはDocument版が必要です。"},
    {-144, -144, "空の写真です。"},
    {-145, -145, "写真を変更できません。"},
    {-146, -146, "LZW圧縮の機能はロックされています。"},
    {-147, -147, "FlashPix拡張機能はロックされています。"},
    {-148, -148, "アノテーションオブジェクトはロックされています。"},
    {-149, -149, "例外エラー - メモリアクセス違反です。"},
    {-150, -150, "ユーザーによってダイアログがキャンセルされました。"},
    {-151, -151, "コモンダイアログの生成中にエラーが発生しました。"},
    {-160, -160, "ISIS - スキャナが選択されていません。"},
    {-161, -161, "ISIS - スキャナドライバのロードに失敗しました。"},
    {-162, -162, "ISIS - 操作がキャンセルされました。"},
    {-163, -163, "ISIS -タグが正しくない、またはタグの設定が不正です。"},
    {-164, -164, "ISIS - スキャナの準備ができていません。"},
    {-165, -165, "ISIS - スキャナに用紙がありません。"},
    {-166, -166, "ISIS - スキャナが動かない状態です。"},
    {-167, -167, "ISIS - ドライバのエラーです。"},
    {-168, -168, "ISIS - スキャナがビジー状態です。"},
    {-169, -169, "ISIS - ファイルドライバのエラーです。"},
    {-170, -170, "ISIS - ネットワークエラーです。"},
    {-171, -171, "ISIS - ドライバがインストールされていません。"},
    {-172, -172, "ISIS - ドライバがインストールされていません。"},
    {-173, -173, "ISIS - バージョンが正しくありません。"},
    {-174, -174, "アクセス権がありません。"},
    {-180, -180, "ドキュメントは初期化されませんでした。"},
    {-181, -181, "ドキュメントハンドルがNULLです。"},
    {-182, -182, "ドキュメントは空です。"},
    {-183, -183, "フォントが不正です。"},
    {-184, -184, "ページ番号が不正です。"},
    {-185, -185, "規則/命令が不正です。"},
    {-186, -186, "区域番号が不正です。"},
    {-187, -187, "区域タイプが不正です。"},
    {-188, -188, "列の番号が不正です。"},
    {-189, -189, "線の番号が不正です。"},
    {-190, -190, "文字の番号が不正です。"},
    {-310, -310, "ページが見つかりません。"},
    {-311, -311, "最後のページのため、削除できません。"},
    {-312, -312, "ホットキーがありません。"},
    {-313, -313, "ホットキーウィンドウを作成できません。"},
    {-314, -314, "使用できない機能です（Medical版が必要です）。"},
    {-315, -315, "使用できない機能です（JBIGモジュールが必要です）。"},
    {-316, -316, "スタックが空です。これ以上、元に戻せません。"},
    {-317, -317, "ActiveXエラー - ツールバーウィンドウを作成できません。"},
    {-318, -318, "使用できない機能です（Medical Express版が必要です）。"},
    {-319, -319, "この機能を使用するにはJBIGフィルタが必要です。"},
    {-320, -320, "キャプチャ処理が終了していません。"},
    {-321, -321, "遅延時間が不正です。"},
    {-322, -322, "キャプチャ回数が不正です。"},
    {-323, -323, "インターバル時間が不正です。"},
    {-324, -324, "キャンセルキーと同じキーをホットキーに指定しました。"},
    {-325, -325, "L_CaptureArea関数のエリア形式が不正です。"},
    {-326, -326, "構造体のポインタが不正です。"},
    {-327, -327, "塗りつぶしパターンが不正です。"},
    {-328, -328, "線のスタイルが不正です。"},
    {-329, -329, "情報ウィンドウの位置が不正です。"},
    {-330, -330, "情報ウィンドウのサイズが不正です。"},
    {-331, -331, "キャプチャ領域が０です。"},
    {-332, -332, "ファイルの読込みエラーです（CAPTURE）。"},
    {-333, -333, "指定のファイルは32ビットEXE/DLLではありません。"},
    {-334, -334, "指定のリソース形式はサポートしていません。"},
    {-335, -335, "リソースのインデックス番号は範囲外です。"},
    {-336, -336, "キャプチャするアクティブウィンドウがありません。"},
    {-337, -337, "ウィンドウをキャプチャできません。"},
    {-338, -338, "ID文字列が定義されていません。"},
    {-339, -339, "遅延時間は０以上の値を指定してください。"},
    {-340, -340, "キャプチャするメニューがありません。"},
    {-350, -350, "ディレクトリのブラウジングが失敗しました。"},
    {-351, -351, "処理する対象/内容がありません。"},
    {-352, -352, "この機能を使用するにはインターネットへの接続が必要です。"},
};

// Returned for a code that no row covers, positive ones included.
constexpr const char* kOtherErrorText = "画像処理ライブラリのその他のエラーです。";

struct ExtensionFormat
{
    const char* extension;
    int format;
};

// Extensions must be entered in lower case and without a dot, because GetKitFileFormat brings its
// argument to that form before an exact comparison.
constexpr ExtensionFormat kExtensionFormats[] = {
    {"jpg", KitFormat::Exif},     {"jpeg", KitFormat::Exif}, {"jpe", KitFormat::Exif},
    {"gif", KitFormat::Gif},      {"png", KitFormat::Png},   {"eps", KitFormat::Eps},
    {"fpx", KitFormat::FlashPix}, {"pct", KitFormat::Pict},  {"pic", KitFormat::Pict},
    {"bmp", KitFormat::Bmp},      {"pcx", KitFormat::Pcx},   {"psd", KitFormat::Psd},
    {"tga", KitFormat::Tga},      {"tif", KitFormat::Tiff},  {"tiff", KitFormat::Tiff},
    {"wmf", KitFormat::Wmf},      {"emf", KitFormat::Emf},   {"wpg", KitFormat::Wpg},
    {"ico", KitFormat::Ico},      {"cur", KitFormat::Cur},
};

// Plain equality is not enough, as JPEG has several codes: Jfif (10) and Exif (98) must count as
// one format, or ConvertImageFile would compress a JPEG again without need.
bool sameFormat(int a, int b)
{
    return a == b || (KitIsJpegFormat(a) && KitIsJpegFormat(b));
}

// Runs a write with the target's write protection lifted, and puts the protection back afterwards.
template <typename Write> int withProtectionLifted(const QString& path, Write write)
{
    const QFileInfo target(path);
    // Only an existing regular file whose owner may not write is touched. A new or writable target
    // goes straight to the write, and its permissions are not set here.
    const bool lift = target.exists() && target.isFile() && !(target.permissions() & QFileDevice::WriteOwner);
    // The "user" flags describe the caller's access, not the file's bits: keep owner, group and others only.
    const QFileDevice::Permissions old =
        target.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    if (lift) {
        QFile::setPermissions(path, old | QFileDevice::WriteOwner);
    }
    const int result = write();
    // Permissions are set by path after the write, so they also reach a new file that was renamed
    // over the target. This runs whatever the result was, and the caller still gets the write's
    // own code.
    if (lift) {
        QFile::setPermissions(path, old);
    }
    return result;
}

// Copies the file's bytes through memory. The source must exist: a missing file has an empty
// canonical path, which is how a target not yet there is told apart from the source.
int copyWhole(const QString& source, const QString& target)
{
    // Canonical paths resolve links, so a source and target that name one file in two ways are
    // recognised and the file is left alone.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
        return KitError::Success;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return KitError::FileOpen;
    }
    const QByteArray bytes = in.readAll();
    // A read that stops early gives fewer bytes than the file's size; without this test a cut-off
    // picture would be written over the target.
    if (bytes.size() != in.size()) {
        return KitError::FileRead;
    }
    return withProtectionLifted(target, [&] { return WriteWholeFile(target, bytes); });
}

} // namespace

BOOL IsSupportedImageFile(const QString& fileName)
{
    // Only the last dot counts, so "a.b.jpg" is judged by "jpg". A name without a dot is never
    // supported.
    const qsizetype dot = fileName.lastIndexOf('.');
    if (dot < 0) {
        return 0;
    }
    const QString extension = fileName.mid(dot + 1);
    if (extension.size() > 5) {
        return 0;
    }
    // The list asked here is g_imageExts, not the format table above, so a supported extension is
    // not by itself proof that GetKitFileFormat has a code for it.
    return g_imageExts.contains(extension, Qt::CaseInsensitive) ? 1 : 0;
}

int GetKitFileFormat(const QString& extension)
{
    // One leading dot is removed and the case folded: ".JPG" becomes "jpg" and gives
    // KitFormat::Exif.
    const QString name = (extension.startsWith('.') ? extension.mid(1) : extension).toLower();
    for (const ExtensionFormat& entry : kExtensionFormats) {
        if (name == QLatin1String(entry.extension)) {
            return entry.format;
        }
    }
    return KitFormat::Unknown;
}

QString GetImageErrorText(int code)
{
    for (const ErrorText& entry : kErrorTexts) {
        // Both comparisons run downwards because the codes do: -75 is found in the row {-74, -77}.
        if (code <= entry.first && code >= entry.last) {
            return QString::fromUtf8(entry.text);
        }
    }
    return QString::fromUtf8(kOtherErrorText);
}

// KitSaveFile does the encoding; this adds the handling of a read-only target and passes the
// layer's code through unchanged.
int SaveImageFile(const QString& path, const KitBitmap& bitmap, int format, int bitsPerPixel,
                  int qualityFactor, unsigned flags)
{
    return withProtectionLifted(
        path, [&] { return KitSaveFile(path, bitmap, format, bitsPerPixel, qualityFactor, flags); });
}

int ConvertImageFile(const QString& source, const QString& target, int format, int bitsPerPixel,
                     int qualityFactor, const QSize* size, bool* sourceRead)
{
    // Cleared first, so that each early return for an unreadable source leaves it false.
    if (sourceRead) {
        *sourceRead = false;
    }
    KitBitmap bitmap;
    KitFileInfo info;
    // With a size, a JPEG may be decoded smaller than it is. For 4000 x 3000 to 1600 x 1200, 3/8
    // would give only 1500 x 1125, so 4/8 is used, giving 2000 x 1500, and the resize below does
    // the rest.
    int result = size && !size->isEmpty()
                     ? KitLoadFileReduced(source, &bitmap, size->width(), size->height(), &info)
                     : KitLoadFile(source, &bitmap, 0, &info);
    if (result < 1) {
        return result;
    }
    if (sourceRead) {
        *sourceRead = true;
    }
    // The comparison uses info, the picture's own size, because the bitmap may already be reduced.
    // A change of format with a size given always passes through the resize, which settles the
    // exact size.
    const bool resize = size && (!sameFormat(info.format, format) || *size != QSize(info.width, info.height));
    // The decoding above was not wasted: it has shown that the source is a readable picture before
    // its bytes are copied. Depth and quality factor have no effect on this path.
    if (sameFormat(info.format, format) && !resize) {
        // Nothing to change: the target gets the source's own bytes, never a second compression.
        return copyWhole(source, target);
    }
    if (resize) {
        result = KitResizeBitmap(&bitmap, size->width(), size->height(), KitResize::Quality);
        if (result < 1) {
            return result;
        }
    }
    // A camera's photo keeps its Exif (shooting date, camera, orientation) through a resize or a
    // conversion: the date is evidence.
    const bool keepExif = KitIsJpegFormat(format) && !bitmap.ExifSegment().isEmpty();
    // The layer writes the camera's fields only under the Exif code, so a request for another JPEG
    // code is changed to it when there is a segment to keep. Otherwise the caller's format stands.
    result =
        SaveImageFile(target, bitmap, keepExif ? KitFormat::Exif : format, bitsPerPixel, qualityFactor, 0);
    // Success may be any number from 1 up; callers of this function get exactly 1.
    return result < 1 ? result : KitError::Success;
}

int CheckImageFile(const QString& path, int* format)
{
    // The smallest size the layer decodes to: a JPEG comes out at 1/8, other formats whole.
    constexpr int kCheckSize = 1;
    KitBitmap bitmap;
    KitFileInfo info;
    // The pixels are thrown away; only the result and the format matter. Asking for the header
    // alone would not notice damage further on in the file.
    const int result = KitLoadFileScaled(path, &bitmap, kCheckSize, kCheckSize, &info);
    // Set on failure as well, so a caller can tell a damaged picture of a known format from a file
    // whose format stayed Unknown.
    if (format) {
        *format = info.format;
    }
    return result < 1 ? result : KitError::Success;
}

BOOL LoadBitmapResource(KitBitmap* out, const QString& resourceName)
{
    const QImage image(resourceName);
    // A missing or unreadable resource gives a null image, and the test then stops before out is
    // touched.
    return !image.isNull() && KitBitmapFromImage(out, image) >= 1 ? 1 : 0;
}

int GetLineAngle(int x1, int y1, int x2, int y2)
{
    // Equal points must leave here: 0 / 0 below would be NaN, which has no valid conversion to
    // int.
    if (x1 == x2 && y1 == y2) {
        return 0;
    }
    // Single precision, as the angles of the design come out (45 degrees is exactly 4500).
    const float dx = std::fabs(float(x2) - float(x1));
    const float dy = std::fabs(float(y2) - float(y1));
    // The factor turns radians into hundredths of a degree (18000 / pi). The angle is first taken
    // from the absolute distances, so it lies between 0 and 9000. A vertical line divides by zero,
    // which in floating point gives infinity and thus 9000.
    const int a = int(std::atan(dy / dx) * 5729.579f);
    if (x2 >= x1) {
        // y grows downwards on screen, so a larger y2 means below. From (0, 0) to (10, 10) a is
        // 4500 and the result 31500. The strict comparison lets a level line to the right give 0
        // and not 36000.
        return y2 > y1 ? 36000 - a : a;
    }
    // The left half is measured from 18000: from (0, 0), (-10, -10) gives 13500 and (-10, 10)
    // gives 22500.
    return y2 < y1 ? 18000 - a : 18000 + a;
}

// With y growing downwards a positive angle turns clockwise on screen, the opposite sense to
// GetLineAngle: (10, 0) turned by 90 around (0, 0) becomes (0, 10).
void RotatePoint(float degrees, int centreX, int centreY, int* x, int* y)
{
    const float radians = degrees * 0.017453f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float dx = float(*x - centreX);
    const float dy = float(*y - centreY);
    // The centre is added before the conversion, so it is the final coordinate that is cut towards
    // zero, not the offset from the centre.
    const int newX = int(dx * c - dy * s + float(centreX));
    const int newY = int(dx * s + dy * c + float(centreY));
    *x = newX;
    *y = newY;
}

QPoint GetMidPoint(int x1, int y1, int x2, int y2)
{
    // Integer division cuts towards zero: 3 and 6 give 4, -3 and 0 give -1. Each sum must fit in
    // an int.
    return QPoint((x1 + x2) / 2, (y1 + y2) / 2);
}

// Hands over to GetPointDistance, so distances from four numbers and from two points are rounded
// alike.
int GetDistance(int x1, int y1, int x2, int y2)
{
    return GetPointDistance(QPoint(x1, y1), QPoint(x2, y2));
}
