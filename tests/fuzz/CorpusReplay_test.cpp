// Every saved input of every fuzz target, replayed through its target as a test of its own: the inputs that reach
// each reader's guards and those that once failed. Under the sanitizers a guard removed fails its inputs' tests.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "support/AllocationFailure.h"
#include "support/UnderSanitizer.h"

#ifdef TESSARO_UNDER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The input being replayed: a sanitizer's report ends the process before the test framework can name it.
std::string g_replaying;

#ifdef TESSARO_UNDER_ASAN
void NameTheInputReplayed()
{
    std::fprintf(stderr, "The report above came while replaying %s\n", g_replaying.c_str());
}
#endif

using FuzzTargetFunction = int (*)(const std::uint8_t*, std::size_t);

struct NamedFuzzTarget
{
    const char* name;
    FuzzTargetFunction run;
};

const std::vector<NamedFuzzTarget>& FuzzTargetList()
{
#define TESSARO_NAMED_FUZZ_TARGET(Name) NamedFuzzTarget{#Name, &fuzz::Name},
    static const std::vector<NamedFuzzTarget> targets{TESSARO_FUZZ_TARGETS(TESSARO_NAMED_FUZZ_TARGET)};
#undef TESSARO_NAMED_FUZZ_TARGET
    return targets;
}

std::string CorpusFolderOf(const char* target)
{
    return std::string(TESSARO_SOURCE_DIR) + "/tests/fuzz/corpus/" + target;
}

// The regular files of a folder, sorted; none when it does not exist.
std::vector<std::string> CorpusFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct SavedInput
{
    NamedFuzzTarget target;
    std::string file;
};

// What a failing case names: the file, from the project's folder.
void PrintTo(const SavedInput& input, std::ostream* out)
{
    *out << "tests/fuzz/corpus/" << input.target.name << "/" << input.file;
}

std::vector<SavedInput> AllSavedInputs()
{
    std::vector<SavedInput> inputs;
    for (const NamedFuzzTarget& target : FuzzTargetList())
        for (const std::string& file : CorpusFiles(CorpusFolderOf(target.name)))
            inputs.push_back(SavedInput{target, file});
    return inputs;
}

// The test's name: the target and the file, each character a test name cannot hold made "_".
std::string SavedInputName(const ::testing::TestParamInfo<SavedInput>& info)
{
    std::string name = std::string(info.param.target.name) + "_" + info.param.file;
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

class FuzzCorpus : public ::testing::TestWithParam<SavedInput>
{
};

TEST_P(FuzzCorpus, ReadsWithoutFault)
{
    const SavedInput& input = GetParam();
    g_replaying = CorpusFolderOf(input.target.name) + "/" + input.file;
#ifdef TESSARO_UNDER_ASAN
    __sanitizer_set_death_callback(NameTheInputReplayed);
#endif
    std::ifstream file(g_replaying, std::ios::binary);
    ASSERT_TRUE(file) << input.file;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The fuzz runs' memory limit, which libFuzzer applies to a single allocation too.
    const RefuseAllocationsAbove fuzzerLimit(std::size_t{2560} << 20);
    EXPECT_EQ(0, input.target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzCorpus, ::testing::ValuesIn(AllSavedInputs()), SavedInputName);

// A target added without saved inputs would be replayed by no test.
TEST(FuzzCorpusFolders, EveryTargetHasSavedInputs)
{
    for (const NamedFuzzTarget& target : FuzzTargetList())
    {
        const std::string folder = CorpusFolderOf(target.name);
        EXPECT_FALSE(CorpusFiles(folder).empty()) << "no saved inputs in " << folder;
    }
}

}  // namespace
