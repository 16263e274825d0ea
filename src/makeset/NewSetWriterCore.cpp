#include "makeset/NewSetWriterCore.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "document/MapImages.h"
#include "document/SetFileLines.h"
#include "imaging/ImageFile.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"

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

NewSetResult WriteNewSet(const NewSetInput& input, const std::function<bool(const wxString& path)>& stage)
{
    NewSetResult result;
    const wxString setName = EffectiveSetName(input.setName);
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
        {
            result.written = Failure(wxString::Format(
                "The %s \"%s\" cannot be a file name: it must not be empty, \".\" or \"..\", nor hold \"/\", "
                "\"\\\", a double quote or a control character.",
                check.field, check.name));
            return result;
        }
    if (!input.images[PAGE_BACKGROUND])
    {
        result.written = Failure("The set was not made: the background page holds no image for the preview.");
        return result;
    }

    const wxString folder = JoinPath(input.collectionFolder, setName);
    bool createdFolder = false;
    if (!wxFileName::DirExists(folder))
    {
        if (!wxFileName::Mkdir(folder, 0777))
        {
            result.written = Failure(wxString::Format("The set folder \"%s\" could not be created.", folder));
            return result;
        }
        createdFolder = true;
    }

    std::optional<FileCommit> commit(std::in_place);
    wxString failure;
    auto add = [&](const wxString& path, std::string_view bytes) {
        if (!failure.empty())
            return;
        if (stage && !stage(path))
        {
            failure = wxString::Format("Could not write \"%s\".", path);
            return;
        }
        if (!commit->Add(path, bytes))
            failure = commit->Status().message;
    };
    auto addImage = [&](FIBITMAP* image, int page, int formatIndex, const wxString& fileName) {
        if (!failure.empty())
            return;
        const wxString path = JoinPath(folder, fileName);
        if (stage && !stage(path))
        {
            failure = wxString::Format("Could not write \"%s\".", path);
            return;
        }
        // Each picture goes to its temporary as it is encoded, never held whole beside the image.
        StreamedFile file(path);
        wxString reason;
        if (!EncodeImage(image, PageFormat(page, formatIndex), file, &reason))
        {
            failure = file.Status() ? wxString::Format("Could not write \"%s\": %s.", path, reason)
                                    : file.Status().message;
            return;
        }
        if (!commit->Add(file))
        {
            failure = commit->Status().message;
            return;
        }
        result.lastImagePath = path;
    };

    NewSetDescription description;
    description.pages = pages;
    description.setName = setName;
    description.previewName = input.previewName;
    description.backgroundGamma = input.backgroundGamma;
    if (pages[PAGE_ICON].enabled)
        addImage(input.images[PAGE_ICON], PAGE_ICON, pages[PAGE_ICON].formatIndex,
                 PageFileName(PAGE_ICON, pages[PAGE_ICON]));
    if (pages[PAGE_ENVIRONMENT].enabled)
    {
        description.environmentHeight = HeightOf(input.images[PAGE_ENVIRONMENT]);
        addImage(input.images[PAGE_ENVIRONMENT], PAGE_ENVIRONMENT, pages[PAGE_ENVIRONMENT].formatIndex,
                 PageFileName(PAGE_ENVIRONMENT, pages[PAGE_ENVIRONMENT]));
    }
    if (pages[PAGE_BACKGROUND].enabled)
    {
        description.backgroundHeight = HeightOf(input.images[PAGE_BACKGROUND]);
        addImage(input.images[PAGE_BACKGROUND], PAGE_BACKGROUND, pages[PAGE_BACKGROUND].formatIndex,
                 PageFileName(PAGE_BACKGROUND, pages[PAGE_BACKGROUND]));
    }
    if (failure.empty())
    {
        // Stretched to exactly 600 x 300 whatever the background's shape, in the icon's format.
        FreeImagePtr preview = ScaledPicture(input.images[PAGE_BACKGROUND], 600, 300);
        if (!preview)
            failure = "The preview picture could not be made from the background.";
        else
            addImage(preview.get(), PAGE_ICON, pages[PAGE_ICON].formatIndex,
                     PreviewFileName(input.previewName, pages[PAGE_ICON]));
    }
    if (pages[PAGE_REFLECTION].enabled)
    {
        description.reflectionHeight = HeightOf(input.images[PAGE_REFLECTION]);
        addImage(input.images[PAGE_REFLECTION], PAGE_REFLECTION, pages[PAGE_REFLECTION].formatIndex,
                 PageFileName(PAGE_REFLECTION, pages[PAGE_REFLECTION]));
    }
    const wxString setPath = JoinPath(folder, setName + ".vxl");
    if (failure.empty())
        add(setPath, CrlfTextBytes(NewSetDescriptionLines(description)));
    if (failure.empty())
    {
        const WriteResult committed = commit->Commit();
        if (!committed)
            failure = committed.message;
    }
    if (!failure.empty())
    {
        // Temporaries go with the commit; a folder made for this set goes too, when nothing else is in it.
        commit.reset();
        if (createdFolder)
            ::rmdir(folder.fn_str());
        result.written = Failure(failure);
        result.lastImagePath.clear();
        return result;
    }
    result.written = WriteResult{true, {}};
    result.setPath = setPath;
    result.setFolder = folder;
    return result;
}
