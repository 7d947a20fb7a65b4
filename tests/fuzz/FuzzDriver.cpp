// Runs a fuzz target (the libFuzzer entry point LLVMFuzzerTestOneInput) over
// its seed corpus and then over a fixed number of mutations of it, drawn
// from a fixed seed: every run tries the same inputs, so CI stays
// repeatable and a failure can be replayed with the same arguments.
//
//   <target> [--runs N] [--seed S] [--dict FILE] [--max-len BYTES] PATH…
//
// PATH is a seed file or a folder of them. Built with the sanitizers, the
// input that broke a check is written to crash-<target>-<run> in the
// working folder before the program ends.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define AMPORA_FUZZ_HAS_DEATH_CALLBACK 1
#endif
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {
using Bytes = std::vector<uint8_t>;

// splitmix64: tiny, and the same sequence on every machine and library.
class Random
{
public:
    explicit Random(uint64_t seed)
        : m_state(seed)
    { }
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // In [0, bound); bound > 0.
    size_t below(size_t bound) { return next() % bound; }

private:
    uint64_t m_state;
};

// The values a parser meets at its edges, beside the target's own words.
const char *const kInterestingTokens[] = {"0", "-1", "1", "255", "256", "65535", "65536", "2147483647",
    "2147483648", "-2147483648", "4294967296", "9223372036854775807", "9223372036854775808",
    "-9223372036854775808", "18446744073709551616", "1e308", "nan", "inf", "0x10", " ", "\t", "\n", "\r\n",
    "\\", "\"", "=", "[", "]", "%", "@", "<", ">", "&", "\xc3\xa9", "\xe2\x80\xae", "\xef\xbb\xbf", "\xff",
    "\xc0\x80", "\x1b[31m"};

struct Options
{
    uint64_t runs = 1000;
    uint64_t seed = 1;
    size_t maxLength = 4096;
    std::vector<Bytes> dictionary;
    std::vector<std::filesystem::path> paths;
};

Bytes readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// libFuzzer's dictionary format: one "token" a line, with \\, \" and \xNN;
// lines starting with # are comments.
std::vector<Bytes> readDictionary(const std::filesystem::path &path)
{
    std::vector<Bytes> tokens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        Bytes token;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token.push_back(uint8_t(line[i]));
            } else if (line[i + 1] == 'x' && i + 3 < close && hexDigit(line[i + 2]) >= 0
                && hexDigit(line[i + 3]) >= 0) {
                token.push_back(uint8_t(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3])));
                i += 3;
            } else {
                token.push_back(uint8_t(line[++i]));
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

std::vector<Bytes> readCorpus(const std::vector<std::filesystem::path> &paths)
{
    std::vector<std::filesystem::path> files;
    for (const auto &path : paths) {
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end()); // the same order on every machine
    std::vector<Bytes> corpus;
    for (const auto &file : files)
        corpus.push_back(readFile(file));
    return corpus;
}

// One change of the kinds libFuzzer makes without coverage feedback.
void mutateOnce(Bytes &data, const std::vector<Bytes> &corpus, const Options &options, Random &random)
{
    auto token = [&]() -> Bytes {
        if (!options.dictionary.empty() && random.below(2) == 0)
            return options.dictionary[random.below(options.dictionary.size())];
        const char *text = kInterestingTokens[random.below(std::size(kInterestingTokens))];
        return Bytes(text, text + std::strlen(text));
    };
    const size_t size = data.size();
    switch (random.below(9)) {
    case 0: // flip a bit
        if (size)
            data[random.below(size)] ^= uint8_t(1u << random.below(8));
        break;
    case 1: // any byte
        if (size)
            data[random.below(size)] = uint8_t(random.next());
        break;
    case 2: { // insert a few random bytes
        const size_t at = random.below(size + 1);
        const size_t count = 1 + random.below(4);
        for (size_t i = 0; i < count; ++i)
            data.insert(data.begin() + std::ptrdiff_t(at), uint8_t(random.next()));
        break;
    }
    case 3: { // drop a range
        if (!size)
            break;
        const size_t at = random.below(size);
        const size_t count = 1 + random.below(std::min<size_t>(size - at, 16));
        data.erase(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + count));
        break;
    }
    case 4: { // repeat a range
        if (!size)
            break;
        const size_t at = random.below(size);
        const size_t count = 1 + random.below(std::min<size_t>(size - at, 64));
        const Bytes copy(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + count));
        const size_t to = random.below(size + 1);
        data.insert(data.begin() + std::ptrdiff_t(to), copy.begin(), copy.end());
        break;
    }
    case 5:
    case 6: { // insert or overwrite with a token
        const Bytes t = token();
        const size_t at = random.below(size + 1);
        if (random.below(2) == 0 || at + t.size() > size) {
            data.insert(data.begin() + std::ptrdiff_t(at), t.begin(), t.end());
        } else {
            std::copy(t.begin(), t.end(), data.begin() + std::ptrdiff_t(at));
        }
        break;
    }
    case 7: { // splice in a piece of another seed
        const Bytes &other = corpus[random.below(corpus.size())];
        if (other.empty())
            break;
        const size_t from = random.below(other.size());
        const size_t count = 1 + random.below(other.size() - from);
        const size_t at = random.below(size + 1);
        data.insert(data.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
            other.begin() + std::ptrdiff_t(from + count));
        break;
    }
    case 8: // cut short
        if (size)
            data.resize(random.below(size));
        break;
    }
    if (data.size() > options.maxLength)
        data.resize(options.maxLength);
}

bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--runs" && hasValue)
            options.runs = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--max-len" && hasValue)
            options.maxLength = std::max<size_t>(1, std::strtoull(argv[++i], nullptr, 10));
        else if (argument == "--dict" && hasValue)
            options.dictionary = readDictionary(argv[++i]);
        else if (argument.rfind("--", 0) == 0)
            return false;
        else
            options.paths.emplace_back(argument);
    }
    return !options.paths.empty();
}

const Bytes *g_currentInput = nullptr;
std::string g_crashFile;

void saveCurrentInput()
{
    if (!g_currentInput)
        return;
    if (std::FILE *file = std::fopen(g_crashFile.c_str(), "wb")) {
        std::fwrite(g_currentInput->data(), 1, g_currentInput->size(), file);
        std::fclose(file);
        std::fprintf(stderr, "The failing input is in %s\n", g_crashFile.c_str());
    }
}

// A failed check of the target aborts; the input is worth keeping then too.
void saveOnAbort(int signal)
{
    saveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const Bytes &input, const std::string &name, uint64_t index)
{
    g_currentInput = &input;
    g_crashFile = "crash-" + name + "-" + std::to_string(index);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_currentInput = nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: %s [--runs N] [--seed S] [--dict FILE] [--max-len BYTES] PATH…\n", argv[0]);
        return 2;
    }
    const std::vector<Bytes> corpus = readCorpus(options.paths);
    if (corpus.empty()) {
        std::fprintf(stderr, "%s: no seed inputs found\n", argv[0]);
        return 2;
    }
#ifdef AMPORA_FUZZ_HAS_DEATH_CALLBACK
    __sanitizer_set_death_callback(saveCurrentInput);
#endif
    std::signal(SIGABRT, saveOnAbort);
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    uint64_t index = 0;
    for (const Bytes &seed : corpus)
        run(seed, name, index++);
    Random random(options.seed);
    for (uint64_t i = 0; i < options.runs; ++i) {
        Bytes input = corpus[random.below(corpus.size())];
        const size_t changes = 1 + random.below(6);
        for (size_t c = 0; c < changes; ++c)
            mutateOnce(input, corpus, options, random);
        run(input, name, index++);
    }
    std::printf("%s: %llu seed inputs and %llu mutations, no fault found\n", name.c_str(),
        static_cast<unsigned long long>(corpus.size()), static_cast<unsigned long long>(options.runs));
    return 0;
}
