#include "platform/PrivateState.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/FileFacts.h"
#include "platform/SafeFile.h"

namespace {

constexpr char kProofWord[] = "proof ";
constexpr char kSecretName[] = "record-key";
constexpr char kSetAsidePrefix[] = "record-key.set-aside-";
constexpr char kToldName[] = "told";
// The notes are keyed digests under a key of their own, so that they stay what they are when the record secret is
// set aside or made anew.
constexpr char kToldKeyName[] = "told-key";
constexpr std::size_t kProofLine = sizeof kProofWord - 1 + crypto_auth_BYTES * 2 + 1;
// A note is "<about> <what>\n", each a keyed digest in hex; "-" for a forgotten one.
constexpr std::size_t kDigestHex = crypto_auth_BYTES * 2;
constexpr std::size_t kNoteLine = kDigestHex * 2 + 2;
// The notes are appended to; past this, and when most of them are notes replaced since, they are written afresh.
constexpr std::size_t kToldRewriteAt = 256 * 1024;

using Secret = std::vector<unsigned char>;

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string Reason(int error)
{
    return std::string(FileErrorReason(error).utf8_str());
}

// Makes `path` as a folder for the user alone when it is missing; "" when it stands as one (a link is not), else
// what is wrong with it.
std::string PrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "its folder " + Quoted(path) + " could not be made (" + Reason(errno) + ")";
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "its folder " + Quoted(path) + " could not be read (" + Reason(errno) + ")";
    if (S_ISLNK(info.st_mode))
        return "its folder " + Quoted(path) + " is a link, not a folder of your own: put a folder there in its place";
    if (!S_ISDIR(info.st_mode))
        return "its folder " + Quoted(path) + " is not a folder: move that file away";
    if (info.st_uid != ::geteuid())
        return "its folder " + Quoted(path) + " belongs to another account: move it away";
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return "its folder " + Quoted(path) + " could not be made private (" + Reason(errno) + ")";
    return {};
}

// The private folder, or what is wrong with it.
std::string FolderOrProblem(std::string& folder)
{
    folder.clear();
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && state[0] == '/')
        base = state;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return "there is no folder to keep it in (neither XDG_STATE_HOME nor HOME names one)";
        base = std::string(home) + "/.local";
        ::mkdir(base.c_str(), 0700);
        base += "/state";
    }
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return "the folder " + Quoted(base) + " could not be made (" + Reason(errno) + ")";
    const std::string path = base + "/tessaro";
    std::string problem = PrivateFolder(path);
    if (problem.empty())
        folder = path;
    return problem;
}

// A secret fit to prove anything: a regular file of the user's, that no one else may read, of a secret's size.
bool Fit(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 &&
           info.st_size == static_cast<off_t>(crypto_auth_KEYBYTES);
}

// A file of the private folder, only if it is the user's alone: a regular file, theirs, that no one else may read.
bool ReadPrivateFile(int folder, const char* name, std::size_t maxBytes, std::string& bytes)
{
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return false;
    return ReadSmallFileAt(folder, name, maxBytes, bytes);
}

// Made whole beside its name and linked to it: two programs starting at once both end with the one secret that
// got the name first (a rename would let the second replace the first's, which the first has sealed with), and
// a secret is never read half written. 0, or the system's reason.
int MakeSecret(int folder, const char* name = kSecretName)
{
    unsigned char secret[crypto_auth_KEYBYTES];
    randombytes_buf(secret, sizeof secret);
    char fresh[32];
    std::snprintf(fresh, sizeof fresh, "%s.%08x", name, randombytes_random());
    const int fd = ::openat(folder, fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = ::write(fd, secret, sizeof secret) == static_cast<ssize_t>(sizeof secret) && ::fsync(fd) == 0
                    ? 0
                    : (errno != 0 ? errno : EIO);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    sodium_memzero(secret, sizeof secret);
    if (error == 0 && ::linkat(folder, fresh, folder, name, 0) != 0 && errno != EEXIST)
        error = errno;
    ::unlinkat(folder, fresh, 0);
    return error;
}

// Sets an unfit secret of the user's aside under a free name of its own, while it is still the very file found
// unfit: a second program mending it at once finds it mended. 0, or the system's reason it could not.
int SetAside(int folder, const struct stat& found)
{
    if (::flock(folder, LOCK_EX) != 0)
        return errno;
    int error = 0;
    struct stat now {};
    if (::fstatat(folder, kSecretName, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == found.st_dev &&
        now.st_ino == found.st_ino && !Fit(now))
        for (int n = 1;; ++n)
        {
            const std::string aside = kSetAsidePrefix + std::to_string(n);
            if (::linkat(folder, kSecretName, folder, aside.c_str(), 0) == 0)
            {
                if (::unlinkat(folder, kSecretName, 0) != 0)
                    error = errno;
                ::fsync(folder);
                break;
            }
            if (errno != EEXIST || n == 10000)
            {
                error = errno;
                break;
            }
        }
    ::flock(folder, LOCK_UN);
    return error;
}

struct KnownSecret
{
    Secret secret;
    dev_t device = 0;
    ino_t inode = 0;
};

// This user's secret, read, made on first use, or made anew in place of an unfit one; empty, with what is wrong,
// when it cannot be had. Kept per private folder, as a test points the folder elsewhere, and read again when its
// file is another than the one read.
Secret UserSecret(std::string& problem)
{
    static std::mutex lock;
    static std::map<std::string, KnownSecret> secrets;
    std::string folder;
    problem = FolderOrProblem(folder);
    if (!problem.empty())
        return {};
    if (sodium_init() < 0)
    {
        problem = "the library that seals records could not start";
        return {};
    }
    const std::string path = folder + "/" + kSecretName;
    const std::lock_guard<std::mutex> hold(lock);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        problem = "its folder " + Quoted(folder) + " could not be opened (" + Reason(errno) + ")";
        return {};
    }
    const ClosedOnExit closed{fd};
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        struct stat info {};
        if (::fstatat(fd, kSecretName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno != ENOENT)
            {
                problem = "its file " + Quoted(path) + " could not be read (" + Reason(errno) + ")";
                return {};
            }
            if (const int error = MakeSecret(fd))
            {
                problem = "a new secret could not be written in " + Quoted(folder) + " (" + Reason(error) + ")";
                return {};
            }
            continue;
        }
        if (S_ISLNK(info.st_mode))
        {
            problem = "its file " + Quoted(path) + " is a link, not a file of your own: remove the link, and a new " +
                      "secret is made";
            return {};
        }
        if (!S_ISREG(info.st_mode))
        {
            problem = "its file " + Quoted(path) + " is not a file: move it away, and a new secret is made";
            return {};
        }
        if (info.st_uid != ::geteuid())
        {
            problem = "its file " + Quoted(path) + " belongs to another account: move it away, and a new secret " +
                      "is made";
            return {};
        }
        if (!Fit(info))
        {
            if (const int error = SetAside(fd, info))
            {
                problem = "its file " + Quoted(path) + " is not fit to keep a secret (others may read it, or it " +
                          "has another size) and could not be set aside (" + Reason(error) + ")";
                return {};
            }
            continue;
        }
        KnownSecret& known = secrets[folder];
        if (!known.secret.empty() && known.device == info.st_dev && known.inode == info.st_ino)
            return known.secret;
        std::string bytes;
        if (!ReadPrivateFile(fd, kSecretName, crypto_auth_KEYBYTES, bytes) || bytes.size() != crypto_auth_KEYBYTES)
        {
            problem = "its file " + Quoted(path) + " could not be read (" + Reason(errno != 0 ? errno : EIO) + ")";
            return {};
        }
        known = KnownSecret{Secret(bytes.begin(), bytes.end()), info.st_dev, info.st_ino};
        sodium_memzero(bytes.data(), bytes.size());
        return known.secret;
    }
    problem = "its file " + Quoted(path) + " keeps being replaced by another program";
    return {};
}

Secret UserSecret()
{
    std::string ignored;
    return UserSecret(ignored);
}

std::string Hex(const unsigned char* bytes, std::size_t size)
{
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

bool KeyedDigest(std::string_view text, unsigned char (&digest)[crypto_auth_BYTES])
{
    const Secret secret = UserSecret();
    if (secret.empty())
        return false;
    crypto_auth(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(), secret.data());
    return true;
}

// A sealed text split into what it says and the proof it gives; false when it has no proof line of the form.
bool SplitSeal(std::string_view sealed, std::string_view& body, unsigned char (&given)[crypto_auth_BYTES])
{
    if (sealed.size() < kProofLine || sealed.back() != '\n')
        return false;
    const std::string_view line = sealed.substr(sealed.size() - kProofLine);
    body = sealed.substr(0, sealed.size() - kProofLine);
    if ((!body.empty() && body.back() != '\n') || line.compare(0, sizeof kProofWord - 1, kProofWord) != 0)
        return false;
    std::size_t length = 0;
    const std::string_view hex = line.substr(sizeof kProofWord - 1, kDigestHex);
    return hex.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           sodium_hex2bin(given, sizeof given, hex.data(), hex.size(), nullptr, &length, nullptr) == 0 &&
           length == sizeof given;
}

bool Verifies(std::string_view body, const unsigned char (&given)[crypto_auth_BYTES], const unsigned char* secret)
{
    return crypto_auth_verify(given, reinterpret_cast<const unsigned char*>(body.data()), body.size(), secret) == 0;
}

}  // namespace

std::string PrivateStateFolder()
{
    std::string folder;
    FolderOrProblem(folder);
    return folder;
}

bool RecordSecretReady(std::string& problem)
{
    return !UserSecret(problem).empty();
}

bool SealRecordText(std::string& text)
{
    unsigned char digest[crypto_auth_BYTES];
    if (!KeyedDigest(text, digest))
        return false;
    text += kProofWord + Hex(digest, sizeof digest) + "\n";
    return true;
}

bool OpenSealedRecordText(std::string_view sealed, std::string_view& text)
{
    std::string_view body;
    unsigned char given[crypto_auth_BYTES];
    if (!SplitSeal(sealed, body, given))
        return false;
    const Secret secret = UserSecret();
    if (secret.empty() || !Verifies(body, given, secret.data()))
        return false;
    text = body;
    return true;
}

std::string_view UnsealedRecordText(std::string_view sealed)
{
    std::string_view body;
    unsigned char given[crypto_auth_BYTES];
    return SplitSeal(sealed, body, given) ? body : sealed;
}

std::string SetAsideSecretThatSealed(std::string_view sealed)
{
    std::string_view body;
    unsigned char given[crypto_auth_BYTES];
    const std::string folder = PrivateStateFolder();
    if (folder.empty() || !SplitSeal(sealed, body, given) || sodium_init() < 0)
        return {};
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return {};
    std::string found;
    const int fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing))
    {
        struct stat info {};
        std::string bytes;
        if (std::strncmp(entry->d_name, kSetAsidePrefix, sizeof kSetAsidePrefix - 1) != 0 ||
            ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || !ReadSmallFileAt(fd, entry->d_name, crypto_auth_KEYBYTES, bytes) ||
            bytes.size() != crypto_auth_KEYBYTES)
            continue;
        if (Verifies(body, given, reinterpret_cast<const unsigned char*>(bytes.data())))
        {
            found = folder + "/" + entry->d_name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

namespace {

// The notes as this process last read them, and how far it read the file, so that a look into each of a thousand
// folders reads only what other programs appended since.
struct ToldNotes
{
    std::map<std::string, std::string> notes;  // about -> what
    dev_t device = 0;
    ino_t inode = 0;
    off_t read = 0;
    std::size_t lines = 0;  // in the file, replaced ones included
};

// False where a line is not a note of this form (an older form): nothing more is taken from the text.
bool TakeNotes(ToldNotes& told, std::string_view text)
{
    for (std::size_t at = 0; at + kNoteLine <= text.size(); at += kNoteLine)
    {
        const std::string_view line = text.substr(at, kNoteLine);
        if (line[kDigestHex] != ' ' || line.back() != '\n')
            return false;
        const std::string about(line.substr(0, kDigestHex));
        const std::string what(line.substr(kDigestHex + 1, kDigestHex));
        if (what[0] == '-')
            told.notes.erase(about);
        else
            told.notes[about] = what;
        ++told.lines;
        told.read += static_cast<off_t>(kNoteLine);
    }
    return true;
}

void RewriteNotes(int folder, ToldNotes& told);

// Brings `told` up to the file as it stands in the open private folder; false when it is not the user's own.
bool ReadNotes(int folder, ToldNotes& told)
{
    const int fd = ::openat(folder, kToldName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0)
    {
        told = ToldNotes{};
        return errno == ENOENT;
    }
    const ClosedOnExit closed{fd};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return false;
    if (info.st_dev != told.device || info.st_ino != told.inode || info.st_size < told.read)
        told = ToldNotes{{}, info.st_dev, info.st_ino, 0, 0};
    if (info.st_size == told.read)
        return true;
    std::string text(static_cast<std::size_t>(info.st_size - told.read), '\0');
    const long long got = ReadUpTo(fd, text.data(), text.size(), static_cast<std::uint64_t>(told.read));
    if (got < 0)
        return false;
    text.resize(static_cast<std::size_t>(got) / kNoteLine * kNoteLine);
    if (!TakeNotes(told, text))
        RewriteNotes(folder, told);  // the notes of an older form go, and are told again once
    return true;
}

// The live notes alone, written beside the file and renamed over it.
void RewriteNotes(int folder, ToldNotes& told)
{
    std::string text;
    for (const auto& [about, what] : told.notes)
        text += about + " " + what + "\n";
    const std::string fresh = std::string(kToldName) + ".new";
    const int fd = ::openat(folder, fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    if (::close(fd) == 0 && written && stated && ::renameat(folder, fresh.c_str(), folder, kToldName) == 0)
        told = ToldNotes{told.notes, info.st_dev, info.st_ino, static_cast<off_t>(text.size()), told.notes.size()};
    else
        ::unlinkat(folder, fresh.c_str(), 0);
}

// The key of the notes in the open private folder, made on first use; one that is not fit is made anew, and the
// notes keyed with it go with it. Empty when it cannot be had.
Secret ToldKey(int folder)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        struct stat info {};
        std::string bytes;
        if (::fstatat(folder, kToldKeyName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno != ENOENT || MakeSecret(folder, kToldKeyName) != 0)
                return {};
            continue;
        }
        if (Fit(info) && ReadPrivateFile(folder, kToldKeyName, crypto_auth_KEYBYTES, bytes) &&
            bytes.size() == crypto_auth_KEYBYTES)
            return Secret(bytes.begin(), bytes.end());
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || ::unlinkat(folder, kToldKeyName, 0) != 0)
            return {};
        ::unlinkat(folder, kToldName, 0);
    }
    return {};
}

}  // namespace

bool ToldAnew(const std::string& about, const std::string& what)
{
    const std::string folder = PrivateStateFolder();
    if (folder.empty() || sodium_init() < 0)
        return !what.empty();
    static std::mutex lock;
    static std::map<std::string, ToldNotes> read;
    const std::lock_guard<std::mutex> hold(lock);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return !what.empty();
    struct Closed
    {
        int fd;
        ~Closed()
        {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } closed{fd};
    // Other programs of the user append too: one at a time, each on the notes as they stand.
    ::flock(fd, LOCK_EX);
    const Secret notesKey = ToldKey(fd);
    if (notesKey.empty())
        return !what.empty();
    unsigned char aboutDigest[crypto_auth_BYTES];
    unsigned char whatDigest[crypto_auth_BYTES];
    const std::string aboutText = "told about " + about;
    const std::string whatText = "told " + what;
    crypto_auth(aboutDigest, reinterpret_cast<const unsigned char*>(aboutText.data()), aboutText.size(),
                notesKey.data());
    crypto_auth(whatDigest, reinterpret_cast<const unsigned char*>(whatText.data()), whatText.size(),
                notesKey.data());
    const std::string key = Hex(aboutDigest, sizeof aboutDigest);
    const std::string value = what.empty() ? std::string(kDigestHex, '-') : Hex(whatDigest, sizeof whatDigest);
    ToldNotes& told = read[folder];
    if (!ReadNotes(fd, told))
        return !what.empty();
    const auto noted = told.notes.find(key);
    if (what.empty() ? noted == told.notes.end() : noted != told.notes.end() && noted->second == value)
        return false;
    const std::string line = key + " " + value + "\n";
    const int out = ::openat(fd, kToldName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return !what.empty();
    const bool written = ::write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(out);
    if (!written)
        return !what.empty();
    ReadNotes(fd, told);
    if (static_cast<std::size_t>(told.read) > kToldRewriteAt && told.lines > 2 * told.notes.size())
        RewriteNotes(fd, told);
    return !what.empty();
}

bool FirstTimeTold(const std::string& what)
{
    return ToldAnew(what, "told");
}
