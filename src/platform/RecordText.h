// The text the program's small records are written in (a change's record, a copy's record): lines of words
// split by single spaces. Each kind of word has one writer and one reader here, so that every record reads back
// what its writer wrote, and a reader takes nothing that writer would not have written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileFacts.h"
#include "platform/WriterIdentity.h"

// The lines of a whole record; false for an empty one or one cut off while written (not ended by a line break).
bool RecordLines(std::string_view text, std::vector<std::string_view>& lines);
// The words of a line, split at every single space: two spaces give an empty word, which no reader takes as a
// count or an id.
std::vector<std::string_view> RecordWords(std::string_view line);

// A text as one word: '%', blanks, control bytes and DEL as "%XX".
std::string RecordWord(const std::string& text);
bool ParseRecordWord(std::string_view word, std::string& text);
// A count: decimal digits and nothing else.
bool ParseRecordCount(std::string_view word, std::uint64_t& value);
// A file's id as two words, its device and its inode; the reader takes only a known id.
std::string FileIdWords(const FileId& id);
bool ParseFileIdWords(std::string_view device, std::string_view inode, FileId& id);

// What a file holds as two words, its size (after "l" for a link) and its digest in 16 hex digits; the reader takes
// only a known proof.
std::string FileProofWords(const FileProof& proof);
bool ParseFileProofWords(std::string_view size, std::string_view digest, FileProof& proof);

// The run of a record's writer as one line, "writer <machine> <boot> <pid> <started>"; the reader takes only a
// run that names its machine and a process id a process can have.
std::string WriterRunLine(const WriterRun& run);
bool ParseWriterRunLine(std::string_view line, WriterRun& run);
