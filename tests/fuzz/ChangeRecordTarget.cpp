#include "fuzz/FuzzTargets.h"

#include <string_view>

#include "platform/CommitJournal.h"

namespace fuzz {

// The change record's reader on any bytes. Whatever it takes must read back, from the text its writer gives for
// it, as the same record.
int ChangeRecord(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CommitRecordContent content;
    if (!ParseCommitRecord(text, content))
        return 0;
    CommitRecordContent again;
    if (!ParseCommitRecord(CommitRecordText(content), again) || CommitRecordText(again) != CommitRecordText(content))
        __builtin_trap();
    return 0;
}

}  // namespace fuzz
