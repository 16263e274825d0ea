#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>

#include "browser/CollectionScan.h"
#include "document/SetFileLines.h"
#include "imaging/PanoramaTestSupport.h"
#include "document/SetFileReader.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "makeset/FirstGenerationCore.h"
#include "makeset/ImportRules.h"
#include "makeset/MakeSetTestSupport.h"
#include "makeset/NewSetWriterCore.h"
#include "platform/SafeFile.h"
#include "support/CommaDecimalLocale.h"
#include "support/LinkedSetFolder.h"
#include "support/StoppedProcess.h"

namespace {

NewSetDescription Described(bool icon, bool background, bool environment, bool reflection, double gamma)
{
    NewSetDescription d;
    const char* names[] = {"", "pano_Thumb", "pano_Bg", "pano_Env", "pano_Ref"};
    const bool enabled[] = {false, icon, background, environment, reflection};
    for (int page = 0; page < kImportPageCount; ++page)
    {
        d.pages[page].baseName = names[page];
        d.pages[page].enabled = enabled[page] ? 1 : 0;
    }
    d.pages[PAGE_REFLECTION].formatIndex = 1;
    d.setName = wxString::FromUTF8("Zürich 2");
    d.previewName = "pano_Prev";
    d.backgroundHeight = 2048;
    d.environmentHeight = 180;
    d.reflectionHeight = 1024;
    d.backgroundGamma = gamma;
    return d;
}

TEST(NewSetDescription, LinesAreTheShortFormByteForByteAndReadBack)
{
    struct Case
    {
        const char* what;
        NewSetDescription description;
        std::string bytes;
    };
    const Case cases[] = {
        {"every page", Described(true, true, true, true, 2.2),
         "[Header]\r\nICOfile = \"pano_Thumb.jpg\"\r\nName = \"Z\xC3\xBCrich 2\"\r\nPREVIEWfile = \"pano_Prev.jpg\"\r\n"
         "[Background]\r\nBGfile = \"pano_Bg.jpg\"\r\nBGheight = 2048\r\n"
         "[Enviroment]\r\nEVfile = \"pano_Env.hdr\"\r\nEVheight = 180\r\nEVgamma  = 2.200000\r\n"
         "[Reflection]\r\nREFfile = \"pano_Ref.exr\"\r\nREFheight = 1024\r\nREFgamma  = 2.200000\r\n\r\n"},
        {"icon off", Described(false, true, false, false, 2.2),
         "[Header]\r\n[Background]\r\nBGfile = \"pano_Bg.jpg\"\r\nBGheight = 2048\r\n\r\n"},
        {"all off", Described(false, false, false, false, 2.2), "[Header]\r\n\r\n"},
        {"gamma 1.8", Described(false, false, true, false, 1.8),
         "[Header]\r\n[Enviroment]\r\nEVfile = \"pano_Env.hdr\"\r\nEVheight = 180\r\nEVgamma  = 1.800000\r\n\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrlfTextBytes(NewSetDescriptionLines(c.description)), c.bytes) << c.what;
    {
        CommaDecimalLocale comma;
        for (const Case& c : cases)
            EXPECT_EQ(CrlfTextBytes(NewSetDescriptionLines(c.description)), c.bytes) << c.what << " (comma locale)";
    }

    const ReadSet read = ReadSetLines(ClassifySetFileLines(NewSetDescriptionLines(Described(true, true, true, true, 1.8))));
    EXPECT_EQ(read.header.name, wxString::FromUTF8("Zürich 2"));
    EXPECT_EQ(read.header.previewFile, "pano_Prev.jpg");
    EXPECT_EQ(read.background.file, "pano_Bg.jpg");
    EXPECT_EQ(read.background.height, 2048);
    EXPECT_EQ(read.environment.file, "pano_Env.hdr");
    EXPECT_FLOAT_EQ(read.environment.gamma, 1.8f);
    EXPECT_EQ(read.reflection.file, "pano_Ref.exr");
    EXPECT_FLOAT_EQ(read.reflection.gamma, 1.8f);
}

TEST(NewSetNames, UnsafeNamesAreRefusedAndOrdinaryOnesKept)
{
    const char* refused[] = {"", ".", "..", "a/b", "../up", "a\\b", "say \"hi\"", "tab\there", "line\nbreak"};
    for (const char* name : refused)
        EXPECT_FALSE(IsSafeSetFileName(wxString::FromUTF8(name))) << name;
    const char* kept[] = {"Zürich 2", "a..b", "none", ".hidden", "x.y"};
    for (const char* name : kept)
        EXPECT_TRUE(IsSafeSetFileName(wxString::FromUTF8(name))) << name;
}

// A collection folder holding pages made from a small panorama with the default settings.
class WriteNewSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitImageLibrary();
        collection = temp.Path() + wxString::FromUTF8("/coll ü");
        wxMkdir(collection);
        source = makeset::Panorama(256, 128);
        made = GenerateFirstPages(source.get(), FIF_HDR, "/x/my pano.hdr", DefaultAppSettings().kinds, nullptr);
        input = NewSetInputOf(source.get(), made, collection);
    }

    // Every file under the collection with its bytes.
    std::map<wxString, std::string> Disk() const
    {
        return FolderContents(collection);
    }

    TempFolder temp;
    wxString collection;
    FreeImagePtr source;
    FirstGeneration made;
    NewSetInput input;
};

TEST_F(WriteNewSetTest, DefaultPagesWriteFiveImagesAndTheDescription)
{
    const NewSetResult result = WriteNewSet(input);
    ASSERT_TRUE(result.written) << result.written.message;
    const wxString folder = collection + "/my_pano";
    EXPECT_EQ(result.setFolder, folder);
    EXPECT_EQ(result.setPath, folder + "/my_pano.vxl");
    EXPECT_EQ(result.lastImagePath, folder + "/my_pano_Ref.hdr");
    struct Expected
    {
        const char* name;
        FREE_IMAGE_FORMAT format;
        unsigned width, height;
        FREE_IMAGE_TYPE type;
    };
    const Expected files[] = {
        {"my_pano_Thumb.jpg", FIF_JPEG, 128, 128, FIT_BITMAP}, {"my_pano_Bg.jpg", FIF_JPEG, 256, 128, FIT_BITMAP},
        {"my_pano_Prev.jpg", FIF_JPEG, 600, 300, FIT_BITMAP},  {"my_pano_Env.hdr", FIF_HDR, 360, 180, FIT_RGBF},
        {"my_pano_Ref.hdr", FIF_HDR, 128, 64, FIT_RGBF},
    };
    for (const Expected& e : files)
    {
        const wxString path = folder + "/" + e.name;
        EXPECT_EQ(DetectImageFileType(path), e.format) << e.name;
        FreeImagePtr image = LoadImageFile(path);
        ASSERT_TRUE(image) << e.name;
        EXPECT_EQ(FreeImage_GetWidth(image.get()), e.width) << e.name;
        EXPECT_EQ(FreeImage_GetHeight(image.get()), e.height) << e.name;
        EXPECT_EQ(FreeImage_GetImageType(image.get()), e.type) << e.name;
    }
    const std::string description = ReadFileBytes(result.setPath);
    EXPECT_NE(description.find("BGheight = 128\r\n"), std::string::npos);
    EXPECT_NE(description.find("EVheight = 180\r\n"), std::string::npos);
    EXPECT_NE(description.find("REFheight = 64\r\n"), std::string::npos);
    EXPECT_EQ(Disk().size(), 6u) << "no temporaries left";
}

TEST_F(WriteNewSetTest, EightBitEnvironmentsAndFormatsOutsideTheTableStillWrite)
{
    FreeImagePtr eightBit(FreeImage_ConvertTo24Bits(made.images[PAGE_BACKGROUND].get()));
    input.images[PAGE_ENVIRONMENT] = eightBit.get();
    input.pages[PAGE_BACKGROUND].formatIndex = 7;
    input.pages[PAGE_REFLECTION].formatIndex = 9;
    input.setName = "";
    const NewSetResult result = WriteNewSet(input);
    ASSERT_TRUE(result.written) << result.written.message;
    const wxString folder = collection + "/none";
    EXPECT_EQ(result.setPath, folder + "/none.vxl");
    FreeImagePtr environment = LoadImageFile(folder + "/my_pano_Env.hdr");
    ASSERT_TRUE(environment);
    EXPECT_EQ(FreeImage_GetImageType(environment.get()), FIT_RGBF);
    EXPECT_EQ(DetectImageFileType(folder + "/my_pano_Bg."), FIF_JPEG);
    EXPECT_EQ(DetectImageFileType(folder + "/my_pano_Ref."), FIF_HDR);
    EXPECT_NE(ReadFileBytes(result.setPath).find("BGfile = \"my_pano_Bg.\""), std::string::npos);
}

TEST_F(WriteNewSetTest, DisabledPagesAreLeftOutButThePreviewIsAlwaysMade)
{
    for (int page = PAGE_ICON; page < kImportPageCount; ++page)
        input.pages[page].enabled = 0;
    input.pages[PAGE_ICON].formatIndex = 1;
    const NewSetResult result = WriteNewSet(input);
    ASSERT_TRUE(result.written);
    const auto disk = Disk();
    EXPECT_EQ(disk.size(), 2u);
    EXPECT_EQ(DetectImageFileType(result.setFolder + "/my_pano_Prev.png"), FIF_PNG);
    EXPECT_EQ(ReadFileBytes(result.setPath), "[Header]\r\n\r\n");
}

TEST_F(WriteNewSetTest, AnyFailureLeavesTheDiskAsItWas)
{
    // An existing set of the same name, and a run that fails at each of its files in turn.
    ASSERT_TRUE(WriteNewSet(input).written);
    input.backgroundGamma = 1.8;
    FreeImagePtr darker = ToneMapFilmic(source.get(), 0, 0.5f, 0.0f, 1.8f);
    input.images[PAGE_BACKGROUND] = darker.get();
    const auto before = Disk();
    for (int failAt = 1; failAt <= 6; ++failAt)
    {
        int seen = 0;
        const NewSetResult result = WriteNewSet(input, [&](const wxString&) { return ++seen != failAt; });
        EXPECT_FALSE(result.written) << failAt;
        EXPECT_FALSE(result.written.message.empty());
        EXPECT_TRUE(result.setPath.empty());
        EXPECT_EQ(Disk(), before) << "failing at file " << failAt;
    }
    // A new set whose folder this run made: the folder goes again.
    input.setName = "fresh";
    const NewSetResult result = WriteNewSet(input, [](const wxString& path) { return !path.EndsWith(".vxl"); });
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(wxFileName::DirExists(collection + "/fresh"));
    // And then it works, replacing the old set's files.
    input.setName = "my_pano";
    ASSERT_TRUE(WriteNewSet(input).written);
    EXPECT_NE(ReadFileBytes(collection + "/my_pano/my_pano.vxl").find("EVgamma  = 1.800000"), std::string::npos);
}

TEST_F(WriteNewSetTest, AFolderThatCannotBeMadeSaysTheSystemsReason)
{
    // A collection that is no folder stands for one on a read-only disk or without permission (which the
    // superuser running the tests would pass): whatever the reason, the message carries it.
    const wxString notAFolder = temp.Path() + "/plain file";
    WriteFileBytes(notAFolder, "x");
    input.collectionFolder = notAFolder;
    const NewSetResult result = WriteNewSet(input);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.written.message,
              "The set folder \"" + notAFolder + "/my_pano\" could not be created: not a directory.");
}

TEST_F(WriteNewSetTest, ReplacingASetRemovesThePicturesOnlyTheOldSetFileNamed)
{
    // The old set of this name named other pictures; one of them is shared with the folder's other set, one is a
    // folder, one a link, one lies outside; a file no set file names is the user's.
    const wxString folder = collection + "/my_pano";
    wxMkdir(folder);
    for (const char* name : {"old_icon.jpg", "old_bg.jpg", "shared.hdr", "notes.txt", "my_pano_Bg.jpg"})
        WriteFileBytes(folder + "/" + name, name);
    wxMkdir(folder + "/maps");
    WriteFileBytes(temp.Path() + "/outside.jpg", "outside");
    ASSERT_EQ(::symlink((temp.Path() + "/outside.jpg").utf8_str(), (folder + "/link.jpg").utf8_str()), 0);
    WriteFileBytes(folder + "/my_pano.vxl",
                   "[Header]\r\nICOfile = \"old_icon.jpg\"\r\nPREVIEWfile = \"my_pano_Bg.jpg\"\r\n"
                   "[Background]\r\nBGfile = \"old_bg.jpg\"\r\n[Enviroment]\r\nEVfile = \"shared.hdr\"\r\n"
                   "EVobject = \"maps\"\r\n[Reflection]\r\nREFfile = \"link.jpg\"\r\n"
                   "[Plate0]\r\nPLATEfile = \"../outside.jpg\"\r\n");
    WriteFileBytes(folder + "/older.vxk", "[Header]\r\nEVfile = \"shared.hdr\"\r\n");

    const NewSetResult result = WriteNewSet(input);
    ASSERT_TRUE(result.written) << result.written.message;
    EXPECT_TRUE(result.notice.empty()) << result.notice;
    const auto disk = Disk();
    EXPECT_EQ(disk.count(folder + "/old_icon.jpg"), 0u);
    EXPECT_EQ(disk.count(folder + "/old_bg.jpg"), 0u);
    for (const char* kept :
         {"shared.hdr", "notes.txt", "older.vxk", "my_pano_Bg.jpg", "my_pano_Thumb.jpg", "my_pano.vxl"})
        EXPECT_EQ(disk.count(folder + "/" + kept), 1u) << kept;
    EXPECT_NE(ReadFileBytes(folder + "/my_pano_Bg.jpg"), "my_pano_Bg.jpg") << "the new background replaced it";
    EXPECT_TRUE(wxFileName::DirExists(folder + "/maps"));
    EXPECT_TRUE(wxFileName::Exists(folder + "/link.jpg", wxFILE_EXISTS_SYMLINK));
    EXPECT_EQ(ReadFileBytes(temp.Path() + "/outside.jpg"), "outside");

    // A failed replace removes nothing of the old set.
    WriteFileBytes(folder + "/my_pano.vxl", "[Header]\r\nICOfile = \"notes.txt\"\r\n");
    EXPECT_FALSE(WriteNewSet(input, [](const wxString& path) { return !path.EndsWith(".vxl"); }).written);
    EXPECT_EQ(ReadFileBytes(folder + "/notes.txt"), "notes.txt");
}

TEST_F(WriteNewSetTest, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        std::function<void(NewSetInput&)> spoil;
        const char* field;
    };
    const Case cases[] = {
        {"set name", [](NewSetInput& in) { in.setName = "../escape"; }, "set name"},
        // Written, it would be a folder the browser never lists.
        {"hidden set name", [](NewSetInput& in) { in.setName = ".dotset"; }, "set name"},
        {"icon", [](NewSetInput& in) { in.pages[PAGE_ICON].baseName = "a/b"; }, "icon file name"},
        {"background", [](NewSetInput& in) { in.pages[PAGE_BACKGROUND].baseName = ".."; }, "background file name"},
        {"environment", [](NewSetInput& in) { in.pages[PAGE_ENVIRONMENT].baseName = "q\"uote"; },
         "environment file name"},
        {"reflection", [](NewSetInput& in) { in.pages[PAGE_REFLECTION].baseName = "c:\\x"; }, "reflection file name"},
        {"preview", [](NewSetInput& in) { in.previewName = ""; }, "preview file name"},
        // Lost for lack of memory: told in the user's words, not as the dialog's inside.
        {"no background", [](NewSetInput& in) { in.images[PAGE_BACKGROUND] = nullptr; },
         "it has no background picture to make its preview from"},
    };
    for (const Case& c : cases)
    {
        NewSetInput spoiled = input;
        c.spoil(spoiled);
        const NewSetResult result = WriteNewSet(spoiled);
        EXPECT_FALSE(result.written) << c.what;
        EXPECT_NE(result.written.message.Find(c.field), wxNOT_FOUND) << result.written.message;
        EXPECT_TRUE(Disk().empty()) << c.what;
        wxDir dir(collection);
        wxString entry;
        EXPECT_FALSE(dir.GetFirst(&entry)) << c.what << ": " << entry;
    }
}

// Whatever made a map page, its file holds no NaN or infinity: the damaged channels are written as 0, the page in
// the dialog stays as it was, and the other pixels are written as they are.
TEST_F(WriteNewSetTest, MapPagesAreWrittenWithoutNonFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    FIBITMAP* environment = made.images[PAGE_ENVIRONMENT].get();
    auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(environment, 7));
    const FIRGBF sound = row[3];
    row[5] = FIRGBF{nan, 0.5f, 0.5f};
    row[6] = FIRGBF{inf, inf, -inf};
    for (int page = PAGE_ICON; page < kImportPageCount; ++page)
        input.pages[page].enabled = page == PAGE_ENVIRONMENT ? 1 : 0;
    for (const int format : {0, 1, 2})
    {
        SCOPED_TRACE(format);
        input.pages[PAGE_ENVIRONMENT].formatIndex = format;
        input.setName = wxString::Format("set%d", format);
        const NewSetResult result = WriteNewSet(input);
        ASSERT_TRUE(result.written) << result.written.message;
        FreeImagePtr written =
            LoadImageFile(result.setFolder + "/my_pano_Env." + HdrFormatExtension(format));
        ASSERT_TRUE(written);
        EXPECT_FALSE(FiniteCopy(written.get()));
        const auto* out = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(written.get(), 7));
        EXPECT_EQ(out[5].red, 0.0f);
        EXPECT_NEAR(out[5].green, 0.5f, 0.01f);
        EXPECT_EQ(out[6].red, 0.0f);
        EXPECT_EQ(out[6].blue, 0.0f);
        EXPECT_NEAR(out[3].red, sound.red, 0.01f * sound.red);
    }
    EXPECT_TRUE(std::isnan(row[5].red)) << "the page itself is left alone";
}

// The preview of a large background is the library's Lanczos of it, byte for byte (the icon format PNG keeps
// every byte), on an 8K background as on a small one.
TEST_F(WriteNewSetTest, ThePreviewIsTheLibrarysLanczosOfTheBackground)
{
    struct Case
    {
        int width, height;
    };
    for (const Case c : {Case{800, 400}, Case{8192, 4096}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FreeImagePtr background(FreeImage_Allocate(c.width, c.height, 24));
        ASSERT_TRUE(background);
        for (int y = 0; y < c.height; ++y)
        {
            BYTE* out = FreeImage_GetScanLine(background.get(), y);
            for (int x = 0; x < c.width; ++x, out += 3)
            {
                // Gradients, a sharp band and a little noise: what a block average would blur differently.
                const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
                out[FI_RGBA_RED] = static_cast<BYTE>(x * 255 / c.width);
                out[FI_RGBA_GREEN] = static_cast<BYTE>((y / 7) % 2 ? 230 : 20);
                out[FI_RGBA_BLUE] = static_cast<BYTE>(((x ^ y) & 0xf0) + noise);
            }
        }
        const FreeImagePtr expected(FreeImage_Rescale(background.get(), 600, 300, FILTER_LANCZOS3));
        input.images[PAGE_BACKGROUND] = background.get();
        for (int page = PAGE_ICON; page < kImportPageCount; ++page)
            input.pages[page].enabled = 0;
        input.pages[PAGE_ICON].formatIndex = 1;
        input.setName = wxString::Format("set%d", c.width);
        const NewSetResult result = WriteNewSet(input);
        ASSERT_TRUE(result.written) << result.written.message;
        FreeImagePtr preview = LoadImageFile(result.setFolder + "/my_pano_Prev.png");
        EXPECT_TRUE(makeset::SameImage(preview.get(), expected.get()));
    }
}

TEST(EncodeImage, GivesTheBytesSaveImageWrites)
{
    InitImageLibrary();
    TempFolder temp;
    FreeImagePtr image = makeset::Panorama(32, 16);
    for (FREE_IMAGE_FORMAT format : {FIF_JPEG, FIF_PNG, FIF_HDR, FIF_PFM})
    {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeImage(image.get(), format, bytes)) << format;
        const wxString path = temp.File("image");
        ASSERT_TRUE(SaveImage(image.get(), path, format));
        EXPECT_EQ(ReadFileBytes(path), std::string(bytes.begin(), bytes.end())) << format;
    }
    std::vector<std::uint8_t> bytes{'o', 'l', 'd'};
    wxString reason;
    EXPECT_FALSE(EncodeImage(nullptr, FIF_PNG, bytes, &reason));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(EncodeImage(image.get(), FIF_GIF, bytes));
}

}  // namespace

// A set received with a link at one of the new set's names: replacing the set writes none of the new pictures
// or the description through a link leading out of its folder; one staying inside is written through.
TEST_F(WriteNewSetTest, ReplacingASetWritesNothingThroughALinkLeadingOutOfIt)
{
    for (const char* name : {"my_pano_Bg.jpg", "my_pano_Env.hdr", "my_pano_Prev.jpg", "my_pano.vxl"})
        for (const LinkedSetFolder::Leads leads : {LinkedSetFolder::Leads::Out, LinkedSetFolder::Leads::In})
        {
            SCOPED_TRACE(std::string(name) + ", " + LeadsName(leads));
            LinkedSetFolder set(name, leads, "my_pano");
            input.collectionFolder = set.Collection();
            const NewSetResult result = WriteNewSet(input);
            ASSERT_TRUE(result.written) << result.written.message;
            EXPECT_TRUE(set.WrittenInside());
        }
}

namespace {

// A set creation killed once its first pictures lay in temporaries, as by a crash or kill -9: the real writer in
// a child process, stopped at its third file and killed there.
void KillASetCreationMidway(const NewSetInput& input)
{
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        int files = 0;
        WriteNewSet(input, [&](const wxString&) {
            if (++files == 3)
                stop();
            return true;
        });
    });
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.Kill());
}

}  // namespace

TEST_F(WriteNewSetTest, ASetCreationThatDiedLeavesNothingForTheNextOne)
{
    for (const bool nextFails : {false, true})
    {
        SCOPED_TRACE(nextFails ? "the next creation fails too" : "the next creation succeeds");
        const wxString folder = collection + "/my_pano";
        KillASetCreationMidway(input);
        const auto left = Disk();
        ASSERT_EQ(left.size(), 2u) << "two temporaries";
        for (const auto& [path, bytes] : left)
            ASSERT_TRUE(path.StartsWith(folder + "/.tessaro-")) << path;
        EXPECT_TRUE(NewSetReplaceQuestion(collection, "my_pano").empty()) << "nothing of the user's is there";

        const NewSetResult result =
            WriteNewSet(input, [&](const wxString& path) { return !nextFails || !path.EndsWith(".vxl"); });
        ASSERT_EQ(result.written.ok, !nextFails) << result.written.message;
        const auto disk = Disk();
        if (nextFails)
        {
            EXPECT_TRUE(disk.empty());
            EXPECT_FALSE(wxFileName::DirExists(folder)) << "the folder the dead creation made goes as well";
        }
        for (const auto& [path, bytes] : disk)
            EXPECT_EQ(path.Find("/.tessaro-"), wxNOT_FOUND) << path;
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
}

namespace {

// A Replace killed just before its rename number `at` (0 based), or, for `at` 6, after its last rename: the
// real writer in a child process, killed there as by a crash or kill -9.
void KillAReplaceAtRename(const NewSetInput& input, size_t at)
{
    const auto rename = g_renameOver;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        size_t renamed = 0;
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            if (renamed == at)
                stop();
            const bool done = rename(temporary, target);
            if (++renamed == at && at == 6)
                stop();
            return done;
        };
        WriteNewSet(input);
    });
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.Kill());
}

}  // namespace

// New Vexa over a set (Yes to replace) cut off at any of its six renames: the next look into the set's folder,
// by the browser's scan or by the next New Vexa there, makes the set wholly new and says so, naming the folder
// and the files.
TEST_F(WriteNewSetTest, AReplaceKilledAtAnyRenameIsMadeWholeByTheNextLook)
{
    FreeImagePtr otherSource = makeset::Panorama(320, 160);
    const FirstGeneration otherMade =
        GenerateFirstPages(otherSource.get(), FIF_HDR, "/x/my pano.hdr", DefaultAppSettings().kinds, nullptr);
    const NewSetInput replacing = NewSetInputOf(otherSource.get(), otherMade, collection);
    const wxString folder = collection + "/my_pano";
    // Each version's bytes, as writes that ran to the end lay them down.
    ASSERT_TRUE(WriteNewSet(replacing).written);
    const auto newer = Disk();
    ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));
    ASSERT_TRUE(WriteNewSet(input).written);
    const auto older = Disk();
    ASSERT_EQ(older.size(), 6u);
    for (const auto& [path, bytes] : older)
        ASSERT_NE(newer.at(path), bytes) << path;

    for (size_t at = 0; at <= 6; ++at)
        for (const bool byScan : {true, false})
        {
            SCOPED_TRACE("killed before rename " + std::to_string(at) + (byScan ? ", then a scan" : ", then New Vexa"));
            ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));
            ASSERT_TRUE(WriteNewSet(input).written);
            KillAReplaceAtRename(replacing, at);
            size_t renamedIn = 0;
            for (const auto& [path, bytes] : older)
                renamedIn += ReadFileBytes(path) == newer.at(path);
            ASSERT_EQ(renamedIn, at);

            wxString told;
            if (byScan)
            {
                CollectionModel model;
                ASSERT_TRUE(ScanCollectionFolder(collection, model, {}));
                told = model.recovered;
                ASSERT_EQ(model.entryCount, 1);
            }
            else
            {
                const NewSetResult result = WriteNewSet(replacing);
                ASSERT_TRUE(result.written) << result.written.message;
                told = result.notice;
            }
            EXPECT_EQ(Disk(), newer) << "wholly new, with nothing of the change left behind";
            EXPECT_TRUE(told.Contains("\"" + folder + "\"")) << told;
            if (at == 6)
            {
                // Every file was in place already: that is told, not a completion.
                EXPECT_TRUE(told.Contains("no file needed to be changed")) << told;
                continue;
            }
            EXPECT_TRUE(told.Contains("completed")) << told;
            for (const auto& [path, bytes] : newer)
                EXPECT_TRUE(told.Contains(path)) << told;
        }
}

// A change cut off in the collection folder itself (files beside the sets) is finished by the browser's scan
// too, not only those in the sets' folders.
TEST_F(WriteNewSetTest, TheCollectionFoldersOwnChangeIsFinishedByTheScan)
{
    for (const char* name : {"a.txt", "b.txt"})
        WriteFileBytes(collection + "/" + name, std::string("old ") + name);
    const auto rename = g_renameOver;
    {
        StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
            g_renameOver = [&](const std::string& temporary, const std::string& target) {
                const bool done = rename(temporary, target);
                stop();
                return done;
            };
            FileCommit commit;
            for (const char* name : {"a.txt", "b.txt"})
                commit.Add(collection + "/" + name, std::string("new ") + name);
            commit.Commit();
        });
        ASSERT_TRUE(writer.Started());
        ASSERT_TRUE(writer.Kill());
    }
    ASSERT_EQ(ReadFileBytes(collection + "/b.txt"), "old b.txt");
    CollectionModel model;
    ASSERT_TRUE(ScanCollectionFolder(collection, model, {}));
    EXPECT_TRUE(model.recovered.Contains("\"" + collection + "\"")) << model.recovered;
    EXPECT_TRUE(model.recovered.Contains("completed")) << model.recovered;
    for (const char* name : {"a.txt", "b.txt"})
        EXPECT_EQ(ReadFileBytes(collection + "/" + name), std::string("new ") + name);
}

// New Vexa from another picture over a set (its pictures of other names), cut off at any of its renames or after
// the last: the next look ends it exactly as a finished Replace, the old set's pictures gone with it.
TEST_F(WriteNewSetTest, AReplaceWithRemovalsKilledAtAnyRenameEndsAsAFinishedOne)
{
    NewSetInput night = input;
    for (int page = PAGE_ICON; page < kImportPageCount; ++page)
        night.pages[page].baseName = "night_" + night.pages[page].baseName;
    night.previewName = "night_" + night.previewName;
    const wxString folder = collection + "/my_pano";
    ASSERT_TRUE(WriteNewSet(night).written);
    const auto older = Disk();
    ASSERT_TRUE(WriteNewSet(input).written);
    const auto finished = Disk();
    ASSERT_EQ(finished.size(), 6u) << "a finished Replace leaves none of the night pictures";
    ASSERT_EQ(older.size(), 6u);

    for (size_t at = 0; at <= 6; ++at)
    {
        SCOPED_TRACE("killed before rename " + std::to_string(at));
        ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));
        ASSERT_TRUE(WriteNewSet(night).written);
        KillAReplaceAtRename(input, at);
        CollectionModel model;
        ASSERT_TRUE(ScanCollectionFolder(collection, model, {}));
        EXPECT_EQ(Disk(), finished);
        EXPECT_TRUE(model.recovered.Contains("completed")) << model.recovered;
    }
}

TEST_F(WriteNewSetTest, TheQuestionComesWhereverSomethingWouldBeReplaced)
{
    struct Case
    {
        const char* what;
        const char* setName;
        std::function<void(const wxString& folder)> lay;
        const char* question;  // a part of it; empty: no question
    };
    auto file = [](const char* name) {
        return [=](const wxString& folder) {
            wxMkdir(folder);
            ASSERT_TRUE(WriteFileSafely(folder + "/" + name, std::string_view("x")));
        };
    };
    const Case cases[] = {
        {"no folder", "alps", [](const wxString&) {}, ""},
        {"empty folder", "alps", [](const wxString& folder) { wxMkdir(folder); }, ""},
        {"only hidden leftovers", "alps", file(".tessaro-abc"), ""},
        {"set file of the name", "alps", file("alps.vxl"), "A set named \"alps\" exists in this collection."},
        {"set file of another name", "alps", file("Other.VXL"), "A set named \"alps\" exists"},
        {"older kind of set file", "alps", file("alps.vxk"), "A set named \"alps\" exists"},
        {"empty name is none", "", file("none.vxl"), "A set named \"none\" exists"},
        {"other files", "alps", file("notes.txt"), "already holds files"},
        {"a sub-folder", "alps", [](const wxString& folder) { wxFileName::Mkdir(folder + "/sub", 0777, wxPATH_MKDIR_FULL); },
         "already holds files"},
    };
    for (const Case& c : cases)
    {
        TempFolder place;
        const wxString name = *c.setName ? wxString(c.setName) : wxString("none");
        c.lay(place.Path() + "/" + name);
        const wxString question = NewSetReplaceQuestion(place.Path(), c.setName);
        if (*c.question)
            EXPECT_NE(question.Find(c.question), wxNOT_FOUND) << c.what << ": " << question;
        else
            EXPECT_TRUE(question.empty()) << c.what << ": " << question;
    }
}

namespace {

// The bytes the library writes for an 8-bit page: its 24-bit conversion encoded as JPEG.
std::string LibraryJpeg(FIBITMAP* eightBit)
{
    FreeImagePtr rgb(FreeImage_ConvertTo24Bits(eightBit));
    return LibraryEncodedBytes(rgb.get(), FIF_JPEG);
}

std::string HdrFile(FIBITMAP* floatRgb)
{
    std::vector<std::uint8_t> bytes;
    EncodeFloatFile(floatRgb, FIF_HDR, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// An 8-bit panorama of the float one's colours, alpha varying, for sources that come from JPEG or PNG files.
FreeImagePtr BytePanorama(FIBITMAP* floats)
{
    const int width = static_cast<int>(FreeImage_GetWidth(floats));
    const int height = static_cast<int>(FreeImage_GetHeight(floats));
    FreeImagePtr bytes(FreeImage_Allocate(width, height, 32));
    for (int y = 0; y < height; ++y)
    {
        const auto* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats, y));
        BYTE* out = FreeImage_GetScanLine(bytes.get(), y);
        for (int x = 0; x < width; ++x, out += 4)
        {
            out[FI_RGBA_RED] = static_cast<BYTE>(std::min(255.0f, in[x].red * 40.0f));
            out[FI_RGBA_GREEN] = static_cast<BYTE>(std::min(255.0f, in[x].green * 40.0f));
            out[FI_RGBA_BLUE] = static_cast<BYTE>(std::min(255.0f, in[x].blue * 40.0f));
            out[FI_RGBA_ALPHA] = static_cast<BYTE>(x + y);
        }
    }
    return bytes;
}

}  // namespace

// The large files of a new set (background, preview, reflection) are the bytes the library's own rescales,
// conversions and encoder give, whether the source is float or 8-bit, the background rescaled or not and the
// reflection a copy or rescaled, on one thread and on eight. Sources are big enough for the threads to run.
TEST(NewSetFiles, AreTheBytesOfTheLibrarysPathOnAnyThreadCount)
{
    InitImageLibrary();
    struct Case
    {
        const char* name;
        bool eightBit;
        int backgroundCode, reflectionCode;
    };
    const Case cases[] = {{"float, defaults", false, 0, -1},
                          {"float, half background, copied reflection", false, -1, 0},
                          {"8-bit, defaults", true, 0, -1},
                          {"8-bit, half background, copied reflection", true, -1, 0}};
    FreeImagePtr floats = makeset::Panorama(400, 200);
    FreeImagePtr bytes = BytePanorama(floats.get());
    for (const Case& c : cases)
    {
        FIBITMAP* source = c.eightBit ? bytes.get() : floats.get();
        std::array<ImageKindSettings, IMAGE_KIND_COUNT> kinds = DefaultAppSettings().kinds;
        ImageKindSettings& background = kinds[IMAGE_KIND_BACKGROUND];
        background.SizX = c.backgroundCode;
        kinds[IMAGE_KIND_REFLECTION].SizX = c.reflectionCode;

        // The library's path: its box rescale (of the source as it is), its float conversion, its 24-bit conversion
        // and its Lanczos.
        auto libraryFloats = [&](FIBITMAP* image) {
            return FreeImagePtr(c.eightBit ? FreeImage_ConvertToRGBF(image) : FreeImage_Clone(image));
        };
        FreeImagePtr half(FreeImage_Rescale(source, 200, 100, FILTER_BOX));
        FreeImagePtr backgroundFloats = libraryFloats(c.backgroundCode == 0 ? source : half.get());
        FreeImagePtr toned = ApplyToneOperator(backgroundFloats.get(),
                                               EffectiveToneOperator(background.ToneTMO), background.Tone1Val,
                                               background.Tone2Val, background.ToneGVal);
        FreeImagePtr preview(FreeImage_Rescale(toned.get(), 600, 300, FILTER_LANCZOS3));
        FreeImagePtr reflection(c.reflectionCode == 0 ? FreeImage_Clone(source)
                                                       : FreeImage_Rescale(source, 200, 100, FILTER_BOX));
        FreeImagePtr reflectionFloats = libraryFloats(reflection.get());
        const std::map<wxString, std::string> expected = {
            {"p_Bg.jpg", LibraryJpeg(toned.get())},
            {"p_Prev.jpg", LibraryJpeg(preview.get())},
            {"p_Ref.hdr", HdrFile(reflectionFloats.get())},
        };

        for (const int threads : {1, 8})
        {
            ThreadCount count(threads);
            TempFolder temp;
            FirstGeneration made = GenerateFirstPages(source, FIF_PNG, "/x/p.png", kinds, nullptr);
            NewSetInput input;
            for (int page = PAGE_ICON; page < kImportPageCount; ++page)
                input.images[page] = made.images[page].get();
            input.pages = made.pages;
            input.setName = made.setName;
            input.previewName = made.previewName;
            input.collectionFolder = temp.Path();
            ASSERT_TRUE(WriteNewSet(input).written) << c.name;
            for (const auto& [name, bytes] : expected)
                EXPECT_TRUE(ReadFileBytes(temp.Path() + "/p/" + name) == bytes)
                    << name << " of " << c.name << " on " << threads << " threads";
        }
    }
}
