// The JSON option reader: strict parsing, the depth limit and the "@" files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/json_option.h"
#include "facility/facility.h"

namespace {

using zelto::commands::load_json_arg;
using zelto::commands::parse_json;
using Json = nlohmann::ordered_json;

// The result is already in compact form, since nested(2) gives "[[]]", so an accepted case can use
// the same string as input and as expected dump.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonOption, ParsesStrictly) {
    struct Case {
        const char* label;
        std::string text;
        bool ok;
        std::string dump;   // the compact form when ok
        std::string error;  // a part of the reason otherwise
    };
    const std::vector<Case> cases = {
        {"17-digit id stays exact", R"({"id": 12345678901234567})", true,
         R"({"id":12345678901234567})", ""},
        {"largest unsigned 64-bit", "18446744073709551615", true, "18446744073709551615", ""},
        {"2^64 is refused, not rounded", "18446744073709551616", false, "",
         "integer out of range parsing '18446744073709551616'"},
        {"below the smallest signed", "-9223372036854775809", false, "", "integer out of range"},
        {"float beyond a double", "[1e400]", false, "", "1e400"},
        {"key order kept", R"({"b": 1, "a": 2})", true, R"({"b":1,"a":2})", ""},
        {"512 levels", nested(512), true, nested(512), ""},
        {"513 levels", nested(513), false, "", "nested more than 512 levels deep"},
        {"200000 levels do not crash", nested(200000), false, "", "nested more than 512"},
        {"syntax error", "{\"a\": 1,,}", false, "", "syntax error"},
        {"empty text", "", false, "", "syntax error"},
        {"trailing text", "{} x", false, "", "syntax error"},
        {"text after a NUL byte", std::string("{}\0[1]", 6), false, "",
         "parse error at line 1, column 3: unexpected NUL character"},
        {"NUL on a later line", std::string("[1,\n 2\0]", 8), false, "", "line 2, column 3"},
        {"invalid UTF-8 in a string", "\"caf\xe9\"", false, "", "invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        std::optional<Json> parsed = parse_json(c.text, error);
        EXPECT_EQ(parsed.has_value(), c.ok) << error;
        // Both conditions matter: an empty optional must not be dereferenced, and a text accepted
        // by mistake has no expected dump to compare with.
        if (parsed && c.ok) {
            EXPECT_EQ(parsed->dump(), c.dump);
        }
        if (!c.ok) {
            // A substring match keeps the table independent of the rest of the parser's wording.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// Runs load_json_arg with in-memory streams; returns the error line and the
// status (0 when it returned).
struct Loaded {
    std::string err;
    // Stays 0 unless an Exit is caught, so 0 means load_json_arg returned normally.
    int status = 0;
    // Stays JSON null when the load exits early.
    Json value;
};

Loaded load(const std::string& value) {
    std::ostringstream out, err;
    std::istringstream in;
    // The current streams are copied first, because set_io replaces them for code outside this
    // function too.
    const zelto::Io saved = zelto::io();
    zelto::set_io(zelto::Io{&out, &err, &in, false, false, 80});
    Loaded result;
    try {
        result.value = load_json_arg(value, "--spec");
    } catch (const zelto::Exit& e) {
        result.status = e.status;
    }
    // The installed Io points at this function's local streams, so it has to be replaced before
    // they go out of scope.
    zelto::set_io(saved);
    result.err = err.str();
    return result;
}

TEST(JsonOption, ReadsOnlyRegularFilesAfterTheAt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "json_option_test";
    // Leftovers of an interrupted run must go, since mkfifo fails when its path already exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string good = (dir / "good.json").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before any case reads it.
    std::ofstream(good) << R"({"page_id": "1"})";
    const std::string latin1 = (dir / "latin1.json").string();
    // The lone byte 0xE9 starts a multi-byte UTF-8 sequence, but a quote follows it, so the file
    // is not valid UTF-8.
    std::ofstream(latin1) << "{\"name\": \"caf\xe9\"}";
    const std::string fifo = (dir / "spec.fifo").string();
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.string();

    struct Case {
        const char* label;
        std::string value;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"inline", R"({"a": [1, 2]})", 0, ""},
        {"file", "@" + good, 0, ""},
        {"missing file", "@" + folder + "/none.json", 2,
         "Error: --spec: file not found: " + folder + "/none.json\n"},
        {"nothing after the at", "@", 2, "Error: --spec: file not found: \n"},
        {"folder", "@" + folder, 2, "Error: --spec: cannot read file: " + folder + "\n"},
        {"named pipe is not opened", "@" + fifo, 2,
         "Error: --spec: cannot read file: " + fifo + "\n"},
        {"device", "@/dev/null", 2, "Error: --spec: cannot read file: /dev/null\n"},
        {"not UTF-8", "@" + latin1, 2, "Error: --spec: cannot read file: " + latin1 + "\n"},
        {"invalid inline", "{", 2,
         "Error: --spec: invalid JSON (parse error at line 1, column 2: syntax error while parsing "
         "object key - unexpected "
         "end of input; expected string literal).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Loaded r = load(c.value);
        EXPECT_EQ(r.status, c.status);
        // The whole text is compared, newline included, so the successful cases also prove that
        // nothing was written to the error stream.
        EXPECT_EQ(r.err, c.err);
    }
    // The table checks only status and error text; this confirms that the file's content is what
    // comes back.
    EXPECT_EQ(load("@" + good).value, Json::parse(R"({"page_id": "1"})"));
    fs::remove_all(dir);
}

}  // namespace
