#include "makeset/NewSetWriterCore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "document/MapImages.h"
#include "imaging/ReprojectionResample.h"
#include "document/SetFileLines.h"
#include "document/SetFolderOperations.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "platform/CommitJournal.h"
#include "platform/FileFacts.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/TextFileLines.h"

namespace {

bool IsLdrPage(int page)
{
    return page == PAGE_ICON || page == PAGE_BACKGROUND;
}

FREE_IMAGE_FORMAT PageFormat(int page, int formatIndex)
{
    return FreeImage_GetFIFFromFormat(IsLdrPage(page) ? LdrFormatName(formatIndex) : HdrFormatName(formatIndex));
}

wxString PageExtension(int page, int formatIndex)
{
    return IsLdrPage(page) ? LdrFormatExtension(formatIndex) : HdrFormatExtension(formatIndex);
}

int HeightOf(FIBITMAP* image)
{
    return image ? static_cast<int>(FreeImage_GetHeight(image)) : 0;
}

WriteResult Failure(const wxString& message)
{
    return WriteResult{false, message};
}

wxString EffectiveSetName(const wxString& typed)
{
    return typed.empty() ? wxString("none") : typed;
}

bool IsSetFileName(const wxString& name)
{
    const size_t dot = name.rfind('.');
    if (dot == wxString::npos || dot == 0)
        return false;
    const wxString extension = name.substr(dot + 1);
    return extension.CmpNoCase("vxl") == 0 || extension.CmpNoCase("vxk") == 0;
}

}  // namespace

bool IsSafeSetFileName(const wxString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const wxUniChar c : name)
    {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || code == 0x7f || c == '/' || c == '\\' || c == '"')
            return false;
    }
    return true;
}

wxString PageFileName(int page, const ImportPage& record)
{
    return record.baseName + "." + PageExtension(page, record.formatIndex);
}

wxString PreviewFileName(const wxString& previewName, const ImportPage& icon)
{
    return previewName + "." + PageExtension(PAGE_ICON, icon.formatIndex);
}

std::vector<wxString> NewSetDescriptionLines(const NewSetDescription& d)
{
    const auto& pages = d.pages;
    std::vector<wxString> lines;
    lines.push_back(SetSectionLine(SetFileTag::Header));
    if (pages[PAGE_ICON].enabled)
    {
        lines.push_back(SetKeyLine(SetFileKey::ICOfile, SetTextValue(PageFileName(PAGE_ICON, pages[PAGE_ICON]))));
        lines.push_back(SetKeyLine(SetFileKey::Name, SetTextValue(d.setName)));
        lines.push_back(
            SetKeyLine(SetFileKey::PREVIEWfile, SetTextValue(PreviewFileName(d.previewName, pages[PAGE_ICON]))));
    }
    if (pages[PAGE_BACKGROUND].enabled)
    {
        lines.push_back(SetSectionLine(SetFileTag::Background));
        lines.push_back(
            SetKeyLine(SetFileKey::BGfile, SetTextValue(PageFileName(PAGE_BACKGROUND, pages[PAGE_BACKGROUND]))));
        lines.push_back(SetKeyLine(SetFileKey::BGheight, SetIntegerValue(d.backgroundHeight)));
    }
    if (pages[PAGE_ENVIRONMENT].enabled)
    {
        lines.push_back(SetSectionLine(SetFileTag::Environment));
        lines.push_back(
            SetKeyLine(SetFileKey::EVfile, SetTextValue(PageFileName(PAGE_ENVIRONMENT, pages[PAGE_ENVIRONMENT]))));
        lines.push_back(SetKeyLine(SetFileKey::EVheight, SetIntegerValue(d.environmentHeight)));
        lines.push_back(SetKeyLine(SetFileKey::EVgamma, 2, SetNumberValue(d.backgroundGamma)));
    }
    if (pages[PAGE_REFLECTION].enabled)
    {
        lines.push_back(SetSectionLine(SetFileTag::Reflection));
        lines.push_back(
            SetKeyLine(SetFileKey::REFfile, SetTextValue(PageFileName(PAGE_REFLECTION, pages[PAGE_REFLECTION]))));
        lines.push_back(SetKeyLine(SetFileKey::REFheight, SetIntegerValue(d.reflectionHeight)));
        lines.push_back(SetKeyLine(SetFileKey::REFgamma, 2, SetNumberValue(d.backgroundGamma)));
    }
    lines.push_back(wxString());
    return lines;
}

wxString NewSetReplaceQuestion(const wxString& collectionFolder, const wxString& setName)
{
    const wxString name = EffectiveSetName(setName);
    const wxString folder = JoinPath(collectionFolder, name);
    if (!wxFileName::DirExists(folder))
        return {};
    const std::vector<wxString> files = ListFolder(folder, FolderEntryKind::Files);
    for (const wxString& file : files)
        if (IsSetFileName(file))
            return wxString::Format("A set named \"%s\" exists in this collection. Replace it?", name);
    if (files.empty() && ListFolder(folder, FolderEntryKind::Folders).empty())
        return {};
    return wxString::Format(
        "The folder \"%s\" in this collection already holds files. Write the new set into it? Files of the same "
        "names are replaced.",
        folder);
}

namespace {

// The first name that cannot stand as a file name in the set folder, or a background missing for the preview,
// told as the message for the user; empty when the input can be written.
wxString NewSetInputProblem(const NewSetInput& input, const wxString& setName)
{
    const auto& pages = input.pages;
    struct NameCheck
    {
        wxString name;
        const char* field;
    };
    const NameCheck names[] = {
        {setName, "set name"},
        {pages[PAGE_ICON].baseName, "icon file name"},
        {pages[PAGE_BACKGROUND].baseName, "background file name"},
        {pages[PAGE_ENVIRONMENT].baseName, "environment file name"},
        {pages[PAGE_REFLECTION].baseName, "reflection file name"},
        {input.previewName, "preview file name"},
    };
    for (const NameCheck& check : names)
        if (!IsSafeSetFileName(check.name))
            return wxString::Format(
                "The %s \"%s\" cannot be a file name: it must not be empty, \".\" or \"..\", nor hold \"/\", "
                "\"\\\", a double quote or a control character.",
                check.field, check.name);
    if (IsHiddenName(setName))
        return wxString::Format("The set name \"%s\" cannot begin with a dot: the set's folder would be hidden and "
                                "the browser would not list it.",
                                setName);
    if (!input.images[PAGE_BACKGROUND])
        return "The set was not made: it has no background picture to make its preview from. Load a picture on "
               "the background page, or start again from a smaller panorama.";
    return {};
}

// The files of a new set, each written to a checked temporary in the set folder as it is added and renamed over
// its target only when all were written. After the first failure nothing more is written and that failure is the
// message for the user; dropping the staging unwritten removes its temporaries.
class NewSetStaging
{
public:
    NewSetStaging(const wxString& folder, const std::function<bool(const wxString& path)>& stage)
        : m_folder(folder), m_stage(stage)
    {
    }

    bool Failed() const { return !m_failure.empty(); }
    const wxString& Failure() const { return m_failure; }
    void Fail(const wxString& message)
    {
        if (!Failed())
            m_failure = message;
    }
    // The last image file staged, for LastImagePath.
    const wxString& LastImagePath() const { return m_lastImagePath; }

    void AddBytes(const wxString& fileName, std::string_view bytes)
    {
        const WritePlace place = InSetFolder(m_folder, fileName);
        if (!MayWrite(place.Path()))
            return;
        m_names.push_back(fileName);
        if (!m_commit.Add(place, bytes))
            Fail(m_commit.Status().message);
    }

    // The names of the files staged so far.
    const std::vector<wxString>& Names() const { return m_names; }
    // A file of the set folder that goes once the new files are in place, as the change's last step.
    void RemoveWithCommit(const wxString& fileName) { m_commit.RemoveWithCommit(JoinPath(m_folder, fileName)); }
    const std::vector<wxString>& NotRemoved() const { return m_commit.NotRemoved(); }

    void AddImage(FIBITMAP* image, int page, int formatIndex, const wxString& fileName)
    {
        const WritePlace place = InSetFolder(m_folder, fileName);
        const wxString& path = place.Path();
        if (!MayWrite(path))
            return;
        m_names.push_back(fileName);
        // Each picture goes to its temporary as it is encoded, never held whole beside the image.
        StreamedFile file(place);
        wxString reason;
        if (!EncodeImage(image, PageFormat(page, formatIndex), file, &reason))
        {
            Fail(file.Status() ? wxString::Format("Could not write \"%s\": %s.", path, reason)
                               : file.Status().message);
            return;
        }
        if (!m_commit.Add(file))
        {
            Fail(m_commit.Status().message);
            return;
        }
        m_lastImagePath = path;
    }

    // Renames every staged file over its target; false (with the failure kept) when any step failed.
    bool Commit()
    {
        if (Failed())
            return false;
        const WriteResult committed = m_commit.Commit();
        if (!committed)
            Fail(committed.message);
        return !Failed();
    }

private:
    bool MayWrite(const wxString& path)
    {
        if (Failed())
            return false;
        if (m_stage && !m_stage(path))
        {
            Fail(wxString::Format("Could not write \"%s\".", path));
            return false;
        }
        return true;
    }

    wxString m_folder;
    const std::function<bool(const wxString& path)>& m_stage;
    FileCommit m_commit;
    std::vector<wxString> m_names;
    wxString m_failure;
    wxString m_lastImagePath;
};

// Stages an enabled page under its own file name; its height goes to `height` (when given) for the description.
void StagePage(NewSetStaging& staging, const NewSetInput& input, int page, int* height = nullptr)
{
    const ImportPage& record = input.pages[static_cast<size_t>(page)];
    if (!record.enabled)
        return;
    FIBITMAP* image = input.images[static_cast<size_t>(page)];
    if (height)
        *height = HeightOf(image);
    // The dialog mends what comes in, but no page leaves with NaN or infinity, whatever made it: a renderer's
    // filters would spread one over the map. Only a page holding one is copied.
    FreeImagePtr finite;
    staging.AddImage(FiniteView(image, finite), page, record.formatIndex, PageFileName(page, record));
}

// The preview, always: the background stretched to exactly 600 x 300 whatever its shape, in the icon's format.
void StagePreview(NewSetStaging& staging, const NewSetInput& input)
{
    if (staging.Failed())
        return;
    FreeImagePtr preview = RescaleLanczos3(input.images[PAGE_BACKGROUND], 600, 300);
    if (!preview)
        staging.Fail("The preview picture could not be made from the background: there is not enough memory for it.");
    else
        staging.AddImage(preview.get(), PAGE_ICON, input.pages[PAGE_ICON].formatIndex,
                         PreviewFileName(input.previewName, input.pages[PAGE_ICON]));
}

// The enabled pages, the preview and the description file naming them, in the order the set has always been
// written.
void StageNewSetFiles(NewSetStaging& staging, const NewSetInput& input, const wxString& setName)
{
    NewSetDescription description;
    description.pages = input.pages;
    description.setName = setName;
    description.previewName = input.previewName;
    description.backgroundGamma = input.backgroundGamma;
    StagePage(staging, input, PAGE_ICON);
    StagePage(staging, input, PAGE_ENVIRONMENT, &description.environmentHeight);
    StagePage(staging, input, PAGE_BACKGROUND, &description.backgroundHeight);
    StagePreview(staging, input);
    StagePage(staging, input, PAGE_REFLECTION, &description.reflectionHeight);
    staging.AddBytes(setName + ".vxl", CrlfTextBytes(NewSetDescriptionLines(description)));
}

// The names every set file of the folder but `setFile` gives its pictures, as names in the folder.
std::vector<wxString> NamedByOtherSetFiles(const wxString& folder, const wxString& setFile)
{
    std::vector<wxString> named;
    for (const wxString& file : ListFolder(folder, FolderEntryKind::Files))
    {
        std::vector<wxString> text;
        if (file != setFile && IsSetFileName(file) && ReadTextFileLines(JoinPath(folder, file), text))
            for (const wxString& name : NamedSetFiles(ClassifySetFileLines(text)))
                named.push_back(NameInsideFolder(name));
    }
    return named;
}

// The pictures of the replaced set that neither the new set nor another set file of the folder names go with
// the change itself, so that a change cut off and finished later ends as a finished one: each file of the set
// folder is noted for the commit. Names in sub-folders are returned, for removing once the set is whole.
std::vector<wxString> RemoveOldPicturesWithCommit(NewSetStaging& staging, const wxString& folder,
                                                  const wxString& setFile, const std::vector<wxString>& oldNames)
{
    std::vector<wxString> kept = staging.Names();
    const std::vector<wxString> others = NamedByOtherSetFiles(folder, setFile);
    kept.insert(kept.end(), others.begin(), others.end());
    std::vector<wxString> inSubFolders;
    for (const wxString& old : oldNames)
    {
        const wxString name = NameInsideFolder(old);
        if (name.empty() || std::find(kept.begin(), kept.end(), name) != kept.end())
            continue;
        if (name.Contains("/"))
            inSubFolders.push_back(old);
        else
            staging.RemoveWithCommit(name);
    }
    return inSubFolders;
}

// What a finished Replace could not remove, told as a notice beside the new set.
wxString NotRemovedNotice(const std::vector<wxString>& notRemoved, const wxString& subFolderNotice)
{
    if (notRemoved.empty())
        return subFolderNotice;
    wxString message = "The new set was written, but these pictures of the set it replaced could not be deleted:";
    for (const wxString& path : notRemoved)
        message += "\n" + path;
    return subFolderNotice.empty() ? message : message + "\n\n" + subFolderNotice;
}

NewSetResult NotWritten(const wxString& message)
{
    NewSetResult result;
    result.written = Failure(message);
    return result;
}

}  // namespace

NewSetInput NewSetInputOf(FIBITMAP* source, const FirstGeneration& made, const wxString& collectionFolder)
{
    NewSetInput input;
    input.images[PAGE_SOURCE] = source;
    for (int page = PAGE_ICON; page < kImportPageCount; ++page)
        input.images[page] = made.images[page].get();
    input.pages = made.pages;
    input.setName = made.setName;
    input.previewName = made.previewName;
    input.backgroundGamma = made.backgroundGamma;
    input.collectionFolder = collectionFolder;
    return input;
}

NewSetResult WriteNewSet(const NewSetInput& input, const std::function<bool(const wxString& path)>& stage)
{
    const wxString setName = EffectiveSetName(input.setName);
    const wxString problem = NewSetInputProblem(input, setName);
    if (!problem.empty())
        return NotWritten(problem);

    const wxString folder = JoinPath(input.collectionFolder, setName);
    // A change of this set's files that was cut off is made whole first (and told), so that the set read below
    // is one set; what an earlier creation of this set left when it died goes next: the folder is then this
    // call's own, removed again should this one fail too.
    const wxString recovered = RecoverInterruptedCommits(folder);
    RemoveLeftoverSetFolder(folder);
    const bool createdFolder = !wxFileName::DirExists(folder);
    // The system's reason goes with the message (a read-only collection, a full disk, no permission), not only
    // to the log.
    if (createdFolder && ::mkdir(folder.fn_str(), 0777) != 0)
        return NotWritten(
            wxString::Format("The set folder \"%s\" could not be created: %s.", folder, FileErrorReason(errno)));

    // The set file this one replaces, read before it goes: what it named and the new set does not is removed
    // once the new set is whole.
    std::vector<wxString> oldNames;
    std::vector<wxString> oldText;
    if (!createdFolder && ReadTextFileLines(JoinPath(folder, setName + ".vxl"), oldText))
        oldNames = NamedSetFiles(ClassifySetFileLines(oldText));

    std::optional<NewSetStaging> staging(std::in_place, folder, stage);
    StageNewSetFiles(*staging, input, setName);
    const std::vector<wxString> laterNames =
        RemoveOldPicturesWithCommit(*staging, folder, setName + ".vxl", oldNames);
    if (!staging->Commit())
    {
        // Temporaries go with the staging; a folder made for this set goes too, when nothing else is in it.
        const wxString failure = staging->Failure();
        staging.reset();
        if (createdFolder)
            ::rmdir(folder.fn_str());
        return NotWritten(recovered.empty() ? failure : recovered + "\n\n" + failure);
    }
    NewSetResult result;
    result.written = WriteResult{true, {}};
    result.setPath = JoinPath(folder, setName + ".vxl");
    result.setFolder = folder;
    result.lastImagePath = staging->LastImagePath();
    result.notice = NotRemovedNotice(staging->NotRemoved(), RemoveFilesNoLongerNamed(folder, laterNames));
    if (!recovered.empty())
        result.notice = recovered + (result.notice.empty() ? "" : "\n\n" + result.notice);
    return result;
}
