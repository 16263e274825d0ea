/*
 * Writes the words and lines of a record and reads them back: texts are escaped as "%XX", counts
 * are plain decimal, and digests are 16 hex digits. Each parser accepts only a whole word of its
 * kind, and reports any mismatch as false.
 */
#include "platform/RecordText.h"

#include <charconv>
#include <cstdio>

bool RecordLines(std::string_view text, std::vector<std::string_view>& lines)
{
    if (text.empty() || text.back() != '\n')
        return false;
    lines.clear();
    // The text ends with a line break, so find never gives npos here and each line stops at a
    // break; "a\n\nb\n" gives "a", "" and "b", with no empty line after the last break.
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

std::vector<std::string_view> RecordWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;)
    {
        const size_t space = line.find(' ', start);
        // On the last word, substr with npos takes the rest, so an empty line yields one empty
        // word and a trailing space yields an empty last word.
        words.push_back(line.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

std::string RecordWord(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string word;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        // The byte <= ' ' test takes in the space and every control byte, so "a b%" becomes
        // "a%20b%25"; bytes from 0x80 pass through unchanged.
        if (c == '%' || byte <= ' ' || byte == 0x7f)
            word += {'%', kHex[byte >> 4], kHex[byte & 15]};
        else
            word += c;
    }
    return word;
}

bool ParseRecordWord(std::string_view word, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < word.size(); ++i)
    {
        if (word[i] != '%')
        {
            text += word[i];
            continue;
        }
        unsigned value = 0;
        // Two digits must follow '%': "%4" at a word's end is refused rather than read past the
        // end.
        if (i + 2 >= word.size())
            return false;
        const auto [end, error] = std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16);
        if (error != std::errc() || end != word.data() + i + 3)
            return false;
        text += static_cast<char>(value);
        i += 2;
    }
    return true;
}

bool ParseRecordCount(std::string_view word, std::uint64_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Empty words, signs, blanks and values beyond 64 bits all fail here, the last through
    // from_chars' range error.
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

std::string FileIdWords(const FileId& id)
{
    return std::to_string(id.device) + " " + std::to_string(id.inode);
}

bool ParseFileIdWords(std::string_view device, std::string_view inode, FileId& id)
{
    return ParseRecordCount(device, id.device) && ParseRecordCount(inode, id.inode) && id.Known();
}

std::string FileProofWords(const FileProof& proof)
{
    char digest[17];
    // There are 17 bytes: 16 digits padded with zeros (0xab gives "00000000000000ab") and the
    // terminator.
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(proof.digest));
    return (proof.link ? "l" : "") + std::to_string(proof.size) + " " + digest;
}

bool ParseFileProofWords(std::string_view size, std::string_view digest, FileProof& proof)
{
    FileProof parsed;
    parsed.link = !size.empty() && size[0] == 'l';
    if (parsed.link)
        size.remove_prefix(1);
    // The check for 16 lowercase digits comes first; `proof` is assigned only once every part has
    // been read, so a refused pair leaves it as it was.
    if (!ParseRecordCount(size, parsed.size) || digest.size() != 16 ||
        digest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return false;
    const auto [end, error] = std::from_chars(digest.data(), digest.data() + digest.size(), parsed.digest, 16);
    if (error != std::errc() || end != digest.data() + digest.size())
        return false;
    parsed.known = true;
    proof = parsed;
    return true;
}

std::string WriterRunLine(const WriterRun& run)
{
    return "writer " + RecordWord(run.machine) + " " + RecordWord(run.boot) + " " + std::to_string(run.pid) + " " +
           std::to_string(run.started);
}

bool ParseWriterRunLine(std::string_view line, WriterRun& run)
{
    const std::vector<std::string_view> words = RecordWords(line);
    std::uint64_t pid = 0;
    if (words.size() != 5 || words[0] != "writer" || !ParseRecordWord(words[1], run.machine) ||
        !ParseRecordWord(words[2], run.boot) || !ParseRecordCount(words[3], pid) ||
        !ParseRecordCount(words[4], run.started))
        return false;
    // A pid outside 1 to 2^31-1 becomes 0 and the line is refused; after a false return, `run` may
    // already hold the machine, boot or start time it read.
    run.pid = pid > 0 && pid < (std::uint64_t{1} << 31) ? static_cast<long>(pid) : 0;
    return run.pid > 0 && !run.machine.empty();
}
