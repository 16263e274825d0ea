// A set folder that came with a symbolic link at one of its names, for the rule that every write into a set
// stays in the set's folder. The link leads out of it, to a file of the user's beside the folder
// ("../outside.txt"), or stays inside, to a file in a sub-folder of the set ("kept/<name>"). After a writer wrote
// the name, WrittenInside says whether it kept to the rule: a link leading out was replaced by a file of its own
// and the outside file kept its bytes, with nothing of the writer's beside the set folder; a link staying inside
// still stands and the file it leads to holds the new bytes.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <wx/string.h>

#include "platform/Paths.h"
#include "support/TestSupport.h"

class LinkedSetFolder
{
public:
    enum class Leads
    {
        Out,
        In,
    };

    // `setName` names the set folder inside the temporary folder (a collection); `name` is the linked file's.
    LinkedSetFolder(const wxString& name, Leads leads, const wxString& setName = "set")
        : m_name(name), m_leads(leads), m_folder(m_root.File(setName))
    {
        MakeFolders(JoinPath(m_folder, "kept"));
        WriteFileBytes(Outside(), kOutsideBytes);
        WriteFileBytes(Kept(), kKeptBytes);
        const std::string target = leads == Leads::Out ? "../outside.txt" : "kept/" + std::string(name.utf8_str());
        std::filesystem::create_symlink(target, std::string(Link().utf8_str()));
    }

    const wxString& Collection() const { return m_root.Path(); }
    const wxString& Folder() const { return m_folder; }
    wxString Link() const { return JoinPath(m_folder, m_name); }
    wxString Outside() const { return m_root.File("outside.txt"); }
    wxString Kept() const { return JoinPath(JoinPath(m_folder, "kept"), m_name); }

    ::testing::AssertionResult WrittenInside() const
    {
        if (ReadFileBytes(Outside()) != kOutsideBytes)
            return ::testing::AssertionFailure() << "the file outside the set was written: " << Outside();
        for (const auto& entry : std::filesystem::directory_iterator(std::string(m_root.Path().utf8_str())))
        {
            const std::string entryName = entry.path().filename().string();
            if (entryName != "outside.txt" && entry.path().string() != std::string(m_folder.utf8_str()))
                return ::testing::AssertionFailure() << "beside the set folder the writer left " << entryName;
        }
        struct stat info {};
        if (::lstat(Link().utf8_str(), &info) != 0)
            return ::testing::AssertionFailure() << "nothing stands at " << Link();
        if (m_leads == Leads::Out)
        {
            if (!S_ISREG(info.st_mode))
                return ::testing::AssertionFailure() << Link() << " is not a file of its own";
            const std::string written = ReadFileBytes(Link());
            if (written.empty() || written == kOutsideBytes)
                return ::testing::AssertionFailure() << Link() << " does not hold the new bytes";
            return ::testing::AssertionSuccess();
        }
        if (!S_ISLNK(info.st_mode))
            return ::testing::AssertionFailure() << "the link inside the set was replaced: " << Link();
        const std::string written = ReadFileBytes(Kept());
        if (written.empty() || written == kKeptBytes)
            return ::testing::AssertionFailure() << "the file the link leads to was not written: " << Kept();
        return ::testing::AssertionSuccess();
    }

private:
    static constexpr const char* kOutsideBytes = "the user's own text, outside the set";
    static constexpr const char* kKeptBytes = "old";

    TempFolder m_root;
    wxString m_name;
    Leads m_leads;
    wxString m_folder;
};

inline const char* LeadsName(LinkedSetFolder::Leads leads)
{
    return leads == LinkedSetFolder::Leads::Out ? "a link leading out of the set" : "a link staying inside";
}
