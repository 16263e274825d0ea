// One job of bench/compare-peers.sh as a whole process, so that it is timed and measured exactly as the other
// programs are: start-up, decoding, the work, encoding and exit, with nothing prepared or warmed beforehand.
// Every job goes through the same public functions the editor calls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <openexr.h>
#include <libdeflate.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "BenchSupport.h"
#include "document/MapImages.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/ToneOperators.h"
#include "makeset/FirstGenerationCore.h"
#include "makeset/ImportRules.h"
#include "makeset/NewSetWriterCore.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"
#include "settings/Settings.h"

namespace {

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: tessaro_job JOB ARGUMENTS\n"
                 "  input OUT [WIDTH HEIGHT]  writes the synthetic panorama (default 8192 x 4096); an .exr as\n"
                 "                            float ZIP, the usual layout of rendered panoramas\n"
                 "  read IN                   opens IN as the editor opens a map (statistics, preview, thumbnail) and\n"
                 "                            prints its size, statistics and the time the read took; writes nothing\n"
                 "  inflate IN                the floor of a ZIP EXR read: every chunk of IN read and inflated by\n"
                 "                            libdeflate on the usable cores, nothing more; prints the bytes unpacked\n"
                 "  convert IN OUT            decodes IN and saves it as OUT\n"
                 "  blur IN OUT RADIUS        the plain panorama blur\n"
                 "  drago IN OUT              Drago's operator, gamma 2.2, exposure 0\n"
                 "  angular IN OUT SIDE       box-scaled to SIDE x SIDE, then reprojected to the angular layout\n"
                 "  newset IN COLLECTION      a new set with the default settings, as set creation writes it\n"
                 "An output's format follows its extension. An output that exists already is left alone.\n");
}

// The job failed: one sentence on the error stream, and a status the caller sees.
int Fail(const wxString& message)
{
    std::fprintf(stderr, "tessaro_job: %s\n", message.utf8_str().data());
    return 1;
}

FreeImagePtr Load(const wxString& path, wxString& failure)
{
    FreeImagePtr image = LoadImageFile(path, &failure);
    if (image && FreeImage_GetImageType(image.get()) != FIT_RGBF)
    {
        image = ConvertToFloatRgb(image.get());
        if (!image)
            failure = wxString::Format("\"%s\" has no RGB form.", path);
    }
    return image;
}

// Where a job may write: a name that holds nothing yet, with a format the program saves.
bool FreeOutput(const wxString& path, FREE_IMAGE_FORMAT& format, wxString& failure)
{
    if (wxFileName::Exists(path))
    {
        failure = wxString::Format("\"%s\" exists already; choose a free name.", path);
        return false;
    }
    format = FreeImage_GetFIFFromFilename(path.utf8_str());
    if (format == FIF_UNKNOWN)
    {
        failure = wxString::Format("\"%s\" has no image extension the program knows.", path);
        return false;
    }
    return true;
}

// Saves what `make` returns as `out`, which must be a free name; `make` says why when it returns no image. An
// EXR is written as float ZIP when `floatZipExr` is set, else in the program's own layout.
int Produce(const wxString& out, const std::function<FreeImagePtr(wxString& failure)>& make,
            bool floatZipExr = false)
{
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    wxString failure;
    if (!FreeOutput(out, format, failure))
        return Fail(failure);
    FreeImagePtr image = make(failure);
    if (!image)
        return Fail(failure.empty() ? wxString("the operation made no image.") : failure);
    const bool written = floatZipExr && format == FIF_EXR ? WriteFloatZipExr(image.get(), out, &failure)
                                                          : SaveImage(image.get(), out, format, &failure);
    if (!written)
        return Fail(failure.empty() ? wxString::Format("\"%s\" could not be written.", out) : failure);
    return 0;
}

int WriteInput(const wxString& path, int width, int height)
{
    return Produce(
        path,
        [&](wxString& failure) {
            FreeImagePtr image = MakeSyntheticPanorama(width, height);
            if (!image)
                failure = "the panorama could not be made.";
            return image;
        },
        true);
}

int Read(const wxString& path)
{
    // As the editor opens an environment or reflection map: its statistics, preview and thumbnail, the picture
    // not kept whole. Its time is printed too: the process's wall time holds the start of the process as well.
    const auto start = std::chrono::steady_clock::now();
    const LoadedImage loaded = std::move(LoadImageFiles({path}, {WholeImage::Drop}).front());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (loaded.decoded.result != DecodeResult::Decoded)
        return Fail(loaded.decoded.failure);
    if (!loaded.picturesOk)
        return Fail(wxString::Format("no picture could be made of \"%s\".", path));
    const MapPictures& pictures = loaded.pictures;
    std::printf("%d x %d, mean level %g, lowest %g, highest %g; read in %.3f s\n", pictures.width, pictures.height,
                pictures.stats.meanLevel, pictures.stats.minLevel, pictures.stats.maxLevel, took.count());
    return 0;
}

// Every chunk of a scanline ZIP EXR file read and inflated on the usable cores, as plainly as it can be done: the
// bytes' differences are not undone, no pixel is placed and nothing is summed. What a read of the file cannot
// go below.
int Inflate(const wxString& path)
{
    exr_context_t context = nullptr;
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    if (exr_start_read(&context, path.utf8_str(), &init) != EXR_ERR_SUCCESS)
        return Fail(wxString::Format("\"%s\" is no OpenEXR file.", path));
    std::unique_ptr<std::remove_pointer_t<exr_context_t>, void (*)(exr_context_t)> finish(
        context, [](exr_context_t opened) { exr_finish(&opened); });
    exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
    exr_compression_t compression = EXR_COMPRESSION_LAST_TYPE;
    exr_attr_box2i_t window{};
    int32_t chunks = 0, lines = 0;
    if (exr_get_storage(context, 0, &storage) != EXR_ERR_SUCCESS || storage != EXR_STORAGE_SCANLINE ||
        exr_get_compression(context, 0, &compression) != EXR_ERR_SUCCESS ||
        (compression != EXR_COMPRESSION_ZIP && compression != EXR_COMPRESSION_ZIPS) ||
        exr_get_data_window(context, 0, &window) != EXR_ERR_SUCCESS ||
        exr_get_chunk_count(context, 0, &chunks) != EXR_ERR_SUCCESS ||
        exr_get_scanlines_per_chunk(context, 0, &lines) != EXR_ERR_SUCCESS)
        return Fail(wxString::Format("\"%s\" is no scanline ZIP EXR file.", path));
    std::atomic<int> next{0};
    std::atomic<std::uint64_t> unpacked{0};
    std::atomic<bool> failed{false};
    ParallelForEach(ParallelThreadCount(), [&](int) {
        std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        std::vector<std::uint8_t> packed, bytes;
        const auto inflate = [&](int index) {
            exr_chunk_info_t chunk{};
            if (!inflater ||
                exr_read_scanline_chunk_info(context, 0, window.min.y + index * lines, &chunk) != EXR_ERR_SUCCESS)
                return false;
            packed.resize(chunk.packed_size);
            bytes.resize(chunk.unpacked_size);
            if (exr_read_chunk(context, 0, &chunk, packed.data()) != EXR_ERR_SUCCESS)
                return false;
            unpacked += chunk.unpacked_size;
            return chunk.packed_size == chunk.unpacked_size ||
                   libdeflate_zlib_decompress(inflater.get(), packed.data(), packed.size(), bytes.data(),
                                              bytes.size(), nullptr) == LIBDEFLATE_SUCCESS;
        };
        for (int i = next++; i < chunks && !failed; i = next++)
            if (!inflate(i))
                failed = true;
    });
    if (failed)
        return Fail(wxString::Format("a chunk of \"%s\" did not inflate.", path));
    std::printf("%d chunks inflated to %llu bytes\n", chunks, static_cast<unsigned long long>(unpacked.load()));
    return 0;
}

// A job from one float image to another file: decode, work, save.
template <class Work>
int Transform(const wxString& in, const wxString& out, Work&& work)
{
    return Produce(out, [&](wxString& failure) {
        FreeImagePtr image = Load(in, failure);
        return image ? work(std::move(image)) : nullptr;
    });
}

int NewSet(const wxString& path, const wxString& collection)
{
    if (!wxFileName::DirExists(collection))
        return Fail(wxString::Format("The collection folder \"%s\" does not exist.", collection));
    const wxString setName = DeriveNewSetNames(path).setName;
    if (!NewSetReplaceQuestion(collection, setName).empty())
        return Fail(wxString::Format("the set \"%s\" would replace files in the collection.", setName));
    wxString failure;
    FreeImagePtr source = LoadImageFile(path, &failure);
    if (!source)
        return Fail(failure);
    FirstGeneration made = GenerateFirstPages(source.get(), DetectImageFileType(path), path,
                                              DefaultAppSettings().kinds, nullptr);
    // The writer reads only the generated pages; the editor keeps the source for regenerating them, a job has
    // no use for it once they are made.
    source.reset();
    if (!made.problem.empty())
        return Fail(made.problem);
    const NewSetResult result = WriteNewSet(NewSetInputOf(nullptr, made, collection));
    if (!result.written)
        return Fail(result.written.message);
    // What a look into the set folder found and did (a cut-off change finished or undone), or what could not go.
    if (!result.notice.empty())
        std::fprintf(stderr, "tessaro_job: %s\n", result.notice.utf8_str().data());
    std::printf("%s\n", result.setPath.utf8_str().data());
    return 0;
}

bool PositiveNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value > 0.0 && value < 1e6;
}

int RunJob(const std::vector<wxString>& args)
{
    const size_t n = args.size();
    const wxString job = n > 0 ? args[0] : wxString();
    double number = 0.0, second = 0.0;
    if (job == "input" && n == 2)
        return WriteInput(args[1], 8192, 4096);
    if (job == "input" && n == 4 && PositiveNumber(args[2].utf8_str(), number) &&
        PositiveNumber(args[3].utf8_str(), second))
        return WriteInput(args[1], SaturateToInt(number), SaturateToInt(second));
    if (job == "read" && n == 2)
        return Read(args[1]);
    if (job == "inflate" && n == 2)
        return Inflate(args[1]);
    if (job == "convert" && n == 3)
        return Transform(args[1], args[2], [](FreeImagePtr image) { return image; });
    if (job == "blur" && n == 4 && PositiveNumber(args[3].utf8_str(), number))
        return Transform(args[1], args[2], [&](FreeImagePtr image) {
            return BlurPanoramaRaisedCosineInPlace(std::move(image), number);
        });
    if (job == "drago" && n == 3)
        return Transform(args[1], args[2], [](FreeImagePtr image) {
            return ApplyToneOperator(image.get(), TONE_DRAGO, 2.2, 0.0, 2.2);
        });
    if (job == "angular" && n == 4 && PositiveNumber(args[3].utf8_str(), number))
        return Transform(args[1], args[2], [&](FreeImagePtr image) {
            // As set creation makes a map of a given size: scaled to it first, and the reprojection keeps it.
            const int side = SaturateToInt(number);
            FreeImagePtr square = RescaleBox(image.get(), side, side);
            image.reset();
            return square ? ReprojectPanorama(square.get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR) : nullptr;
        });
    if (job == "newset" && n == 3)
        return NewSet(args[1], args[2]);
    PrintUsage();
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // A failure reaches the error stream once, in the job's own sentence; the loader's notes repeat it.
    wxLog::SetLogLevel(wxLOG_Warning);
    InitImageLibrary();
    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(wxString::FromUTF8(argv[i]));
    // A job cut short by memory or by a thread the system would not start says so, as the editor does, rather
    // than ending with the runtime's abort.
    try
    {
        return RunJob(args);
    }
    catch (const std::bad_alloc&)
    {
        return Fail("there is not enough memory for the job.");
    }
    catch (const std::exception& error)
    {
        return Fail(wxString::Format("the job stopped: %s.", error.what()));
    }
}
