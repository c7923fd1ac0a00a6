// The command-line facility: parsing rules, usage errors, help layout and the
// confirmation, run in memory over a small declared tree.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "context.h"
#include "facility/facility.h"
#include "facility/layout.h"

namespace {

using namespace zelto;
using namespace zelto::facility;

// Captures what one run leaves behind. The status starts at -1, a value no test expects, so a run
// that never stored its status cannot pass for success (0) or a usage error (2).
struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs `main` with in-memory streams; restores the previous streams after.
class Streams {
public:
    // Installs streams that point at this object's own members, so they hold just as long as the
    // object lives. The facility reads its output, error and input through the installed Io, which
    // is why a test makes this object before it calls main or confirm.
    explicit Streams(const std::string& input = "", int columns = 80) : in_(input) {
        saved_ = io();
        set_io(Io{&out_, &err_, &in_, false, false, columns});
    }
    // Puts the former streams back even when a test leaves its scope early. Nested objects must
    // end in reverse order of their making, which local variables do by themselves.
    ~Streams() { set_io(saved_); }
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

private:
    Io saved_;
    std::ostringstream out_, err_;
    std::istringstream in_;
};

// Shows an absent value as "-" and an empty one as nothing, so a trace tells the two apart: no
// --acct gives grp(-), while `--acct=` gives grp().
std::string opt(const std::optional<std::string>& v) { return v.value_or("-"); }

// prog [-o CHOICE] [--debug] grp [--acct TEXT] {cmd NAME [EXTRA] | need}
struct Tree {
    // Plain fields, since both always have a value: the output has a default, and a flag that is
    // not given is false.
    struct RootValues {
        std::string output;
        bool debug;
    };
    struct GrpValues {
        std::optional<std::string> acct;
    };
    // Field types follow the declarations below: a required argument or an option with a default
    // gets a plain field, one that may be absent gets an optional, and a repeatable one gets a
    // vector.
    struct CmdValues {
        std::string name_arg;
        std::optional<std::string> extra;
        long long limit;
        std::optional<std::string> name;
        bool force;
        std::optional<bool> x;
        std::vector<std::string> tags;
        std::optional<std::string> when;
        std::optional<std::string> file;
        std::optional<std::string> c;
    };
    struct NeedValues {
        std::string must;
        std::optional<std::string> exact;
    };

    // Owns the finished tree. Its callbacks hold the address of this Tree, so the object must stay
    // in place and outlive each run of the root.
    std::shared_ptr<Command> root;
    // Each callback appends its part, so the text shows which callbacks ran, in what order and
    // with what values. It is not reset between runs, hence a new Tree for each case.
    std::string trace;

    // Declares the tree from the top down and attaches it from the bottom up: options go to their
    // command, the commands to grp, grp to the root, and the root is then kept for run().
    Tree() {
        auto top = group<RootValues>("cli", "Root.", [this](Context&, const RootValues& v) {
            trace += "root(" + v.output + "," + (v.debug ? "debug" : "-") + ") ";
        });
        top.version("9.9");
        // The last argument of choice() makes the match ignore case. The value still arrives as
        // declared: JSON and Json are both delivered as json. --exact below leaves the argument
        // out and refuses "a" for "A".
        top.add(Option::choice({"-o", "--output"}, {"table", "json"}, "Output.", true)
                    .def("table", false)
                    .into(&RootValues::output));
        top.add(Option::flag({"--debug"}, "Debug.").into(&RootValues::debug));

        // The group writes the context; the command reads it.
        auto grp = group<GrpValues>("grp", "Group.", [this](Context& ctx, const GrpValues& v) {
            // Assigned even when no account was given, so the context then holds an empty optional
            // and both this trace and that of the command show "-".
            ctx.ad_account_id = v.acct;
            trace += "grp(" + opt(ctx.ad_account_id) + ") ";
        });
        grp.add(
            Option::text({"--acct"}, "Account.").env("FACILITY_TEST_ACCT").into(&GrpValues::acct));

        using V = CmdValues;
        auto cmd = command<V>("cmd", "Command.", [this](const Context& ctx, const V& v) {
            // The pair has three states: not given, --x or --no-x. The outer test asks whether
            // there is a value, the inner one which value it is.
            std::string x = v.x ? (*v.x ? "on" : "off") : "unset";
            std::string tags;
            for (const auto& t : v.tags) tags += (tags.empty() ? "" : ",") + t;
            trace += "cmd(acct=" + opt(ctx.ad_account_id) + " NAME=" + v.name_arg +
                     " EXTRA=" + opt(v.extra) + " limit=" + std::to_string(v.limit) +
                     " name=" + opt(v.name) + " force=" + (v.force ? "1" : "0") + " x=" + x +
                     " tags=" + tags + " when=" + opt(v.when) + " file=" + opt(v.file) +
                     " c=" + opt(v.c) + ")";
            // Two names let a test make the body fail on purpose. An absent name equals neither
            // text, so it passes both tests. The trace has already been written by then, so a
            // thrown error does not mean that it is empty.
            if (v.name == "usage") throw UsageError("Bad name.");
            if (v.name == "exit") throw Exit{7};
        });
        // The order of these two calls decides which word goes where: in `cmd N E` the first fills
        // NAME and the second EXTRA. The usage line lists them in the same order.
        cmd.add(Argument::text("NAME").into(&V::name_arg));
        cmd.add(Argument::text("EXTRA").optional().into(&V::extra));
        // The default is what allows the plain field here. The name option below has none and
        // therefore needs an optional one.
        cmd.add(Option::integer({"-l", "--limit"}, "Limit.").def(10).into(&V::limit));
        cmd.add(Option::text({"-n", "--name"}, "Name.").into(&V::name));
        cmd.add(Option::flag({"-f", "--force"}, "Force.").into(&V::force));
        cmd.add(Option::flag_pair("--x", "--no-x", "X.").into(&V::x));
        cmd.add(Option::text({"--tag"}, "Tag.").many().into(&V::tags));
        // Either format may match, but the delivered text has one form: 2024-02-29 arrives as
        // "2024-02-29 00:00:00" and 2024-03-01T10:11:12 as "2024-03-01 10:11:12".
        cmd.add(Option::datetime({"--when"}, {"%Y-%m-%d", "%Y-%m-%dT%H:%M:%S"}, "When.")
                    .into(&V::when));
        cmd.add(Option::file({"--file"}, "File.").into(&V::file));
        cmd.add(Option::choice({"-c"}, {"alpha", "Beta"}, "C.", true).into(&V::c));
        grp.add(cmd);

        auto need = command<NeedValues>(
            "need", "Needs.",
            [this](const Context&, const NeedValues& v) { trace += "need(" + v.must + ")"; });
        // A required option is bound to a plain field, for the body does not run without it: the
        // run ends with status 2 and "Missing option '-m' / '--must'."
        need.add(Option::text({"-m", "--must"}, "Must.").req().into(&NeedValues::must));
        need.add(Option::choice({"--exact"}, {"A", "B"}, "Exact case.").into(&NeedValues::exact));
        grp.add(need);
        top.add(grp);
        root = top;
    }

    // Runs the tree once with empty input and a new context, so no account is carried over from an
    // earlier run. The program name goes in apart from the arguments, which start at the first
    // real word.
    Outcome run(const std::vector<std::string>& args) {
        Streams s;
        Outcome r;
        Context ctx;
        r.status = facility::main(*root, ctx, "prog", args);
        // The texts are copied out here because the streams end with this function.
        r.out = s.out();
        r.err = s.err();
        return r;
    }
};

// The tail of the cmd trace, from the limit to the closing bracket, when none of the command's
// options is given. Cases that set one have to spell out the whole tail.
const std::string DEFAULTS = "limit=10 name=- force=0 x=unset tags= when=- file=- c=-)";

// Checks the complete trace, so a wrong value, a missing callback and a wrong order all show. The
// order expected is root, group, command, which lets the command see the account that the group
// stored.
TEST(FacilityParse, DeliversValuesAndRunsCallbacksInOrder) {
    auto file = std::filesystem::temp_directory_path() / "facility_test_file.txt";
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is resolved or a case names it.
    std::ofstream(file) << "x";
    auto link = file.parent_path() / "facility_test_link.txt";
    // A link left by a run that broke off would make create_symlink throw; removing one that does
    // not exist is no error.
    std::filesystem::remove(link);
    // The link's target is a bare file name, which is looked up in the link's own folder, so it
    // holds wherever the temporary folder lies.
    std::filesystem::create_symlink(file.filename(), link);
    // A file option delivers the resolved path: the temporary folder itself
    // may sit behind a link (TMPDIR), and a link names its target.
    const std::string resolved = std::filesystem::canonical(file).string();
    // Remembered because the working directory belongs to the whole process. The cases below pass
    // bare file names, which are found only from within the temporary folder.
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(file.parent_path());
    struct Case {
        std::vector<std::string> args;
        std::string trace;
    };
    // Short options may share a word or carry their value: in `-fn v` the f sets the flag and n
    // takes the next word, giving force=1 name=v, and `-l5` gives limit=5. An option that needs a
    // value takes the next word even if it looks like an option, so `--name -x` gives name=-x.
    const std::vector<Case> cases = {
        {{"grp", "cmd", "N"}, "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- " + DEFAULTS},
        {{"-o", "JSON", "--debug", "grp", "--acct", "a1", "cmd", "N", "E"},
         "root(json,debug) grp(a1) cmd(acct=a1 NAME=N EXTRA=E " + DEFAULTS},
        {{"--output=Json", "grp", "--acct=", "cmd", "N"},
         "root(json,-) grp() cmd(acct= NAME=N EXTRA=- " + DEFAULTS},
        // Values that start with '-', negative integers, short forms.
        {{"grp", "cmd", "-l", "-5", "--name", "-x", "N"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=-5 name=-x force=0 x=unset tags= "
         "when=- file=- c=-)"},
        {{"grp", "cmd", "-l5", "N", "-fn", "v"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=5 name=v force=1 x=unset tags= "
         "when=- file=- c=-)"},
        {{"grp", "cmd", "--limit=+7", "-nv", "N"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=7 name=v force=0 x=unset tags= "
         "when=- file=- c=-)"},
        // Last of a pair wins; repeatable options keep every value in order.
        {{"grp", "cmd", "--x", "--no-x", "--tag", "b", "N", "--tag", "a"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=10 name=- force=0 x=off tags=b,a "
         "when=- file=- c=-)"},
        {{"grp", "cmd", "--no-x", "--x", "N"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=10 name=- force=0 x=on tags= "
         "when=- file=- c=-)"},
        // Typed values in their delivered form.
        {{"grp", "cmd", "--when", "2024-02-29", "-c", "BETA", "--file", file.filename().string(),
          "N"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=10 name=- force=0 x=unset tags= "
         "when=2024-02-29 00:00:00 file=" +
             resolved + " c=Beta)"},
        {{"grp", "cmd", "--file", link.filename().string(), "N"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=10 name=- force=0 x=unset tags= "
         "when=- file=" +
             resolved + " c=-)"},
        {{"grp", "cmd", "--when=2024-03-01T10:11:12", "-c", "alpha", "N"},
         "root(table,-) grp(-) cmd(acct=- NAME=N EXTRA=- limit=10 name=- force=0 x=unset tags= "
         "when=2024-03-01 10:11:12 file=- c=alpha)"},
        // "--" ends the options.
        {{"grp", "cmd", "--", "-5", "--x"},
         "root(table,-) grp(-) cmd(acct=- NAME=-5 EXTRA=--x " + DEFAULTS},
        {{"grp", "need", "-m", "v"}, "root(table,-) grp(-) need(v)"},
    };
    for (const auto& c : cases) {
        // A new tree for each case, as the trace would otherwise still hold the text of the case
        // before.
        Tree t;
        Outcome r = t.run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(t.trace, c.trace) << c.args.size();
    }
    // Undoes the change for the tests that follow. The checks above are EXPECTs, which do not
    // leave the function, so a failed case still gets here.
    std::filesystem::current_path(cwd);
    std::filesystem::remove(link);
    std::filesystem::remove(file);
}

// Order of sources for --acct: the command line, then the environment, then nothing. A variable
// that is set but empty counts as unset, unlike `--acct=`, which delivers an empty text.
TEST(FacilityParse, EnvironmentFallsBehindTheCommandLine) {
    struct Case {
        const char* env;  // nullptr: unset
        std::vector<std::string> args;
        std::string grp;
    };
    const std::vector<Case> cases = {
        {"e1", {"grp", "need", "-m", "v"}, "grp(e1)"},
        {"e1", {"grp", "--acct", "c1", "need", "-m", "v"}, "grp(c1)"},
        {"", {"grp", "need", "-m", "v"}, "grp(-)"},
        {nullptr, {"grp", "need", "-m", "v"}, "grp(-)"},
    };
    for (const auto& c : cases) {
        // The variable is set before the tree is built and run, so both see the same value. The 1
        // lets setenv replace the value of the case before.
        if (c.env) {
            setenv("FACILITY_TEST_ACCT", c.env, 1);
        } else {
            unsetenv("FACILITY_TEST_ACCT");
        }
        Tree t;
        Outcome r = t.run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Only the group's part is searched for, as the traces of the root and of need stand
        // around it.
        EXPECT_NE(t.trace.find(c.grp), std::string::npos) << t.trace;
    }
    // The environment is shared by the whole process; a value left here would reach the later
    // tests that use the same tree.
    unsetenv("FACILITY_TEST_ACCT");
}

// Pins the whole error report for one case, which the table of reasons below checks only at its
// start and its end. The words of the path, `prog grp cmd`, appear in both the usage line and the
// hint.
TEST(FacilityParse, UsageErrorHasTheUsageLineHintAndReason) {
    Tree t;
    Outcome r = t.run({"grp", "cmd"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Usage: prog grp cmd [OPTIONS] NAME [EXTRA]\n"
              "Try 'prog grp cmd -h' for help.\n"
              "\n"
              "Error: Missing argument 'NAME'.\n");
    // The fault lies in the innermost command, yet root and grp have not run either: the whole
    // line is parsed before the first callback.
    EXPECT_EQ(t.trace, "") << "no callback runs on a usage error";
}

TEST(FacilityParse, UsageErrorReasons) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;  // the word path of the usage line
        std::string reason;
    };
    // An option is known only at its own level, so --debug after grp and --acct after need are
    // refused. A bad letter in a group is named alone (-z for `-fz`). A missing value is reported
    // under the spelling used, a bad value under all spellings. 99999999999999999999 is beyond a
    // 64-bit integer, and 2023 has no 29 February.
    const std::vector<Case> cases = {
        {{"--nope"}, "prog", "No such option: --nope"},
        {{"grp", "--debug", "need"}, "prog grp", "No such option: --debug"},
        {{"grp", "need", "--acct", "a", "-m", "v"}, "prog grp need", "No such option: --acct"},
        {{"grp", "cmd", "-fz", "N"}, "prog grp cmd", "No such option: -z"},
        {{"grp", "nope"}, "prog grp", "No such command 'nope'."},
        {{"grp", "cmd", "N", "--limit"}, "prog grp cmd", "Option '--limit' requires an argument."},
        {{"grp", "cmd", "N", "-l"}, "prog grp cmd", "Option '-l' requires an argument."},
        {{"grp", "cmd", "N", "--force=yes"},
         "prog grp cmd",
         "Option '--force' does not take a value."},
        {{"grp", "cmd", "N", "-l", "abc"},
         "prog grp cmd",
         "Invalid value for '-l' / '--limit': 'abc' is not a valid integer."},
        {{"grp", "cmd", "N", "-l", "1.5"},
         "prog grp cmd",
         "Invalid value for '-l' / '--limit': '1.5' is not a valid integer."},
        {{"grp", "cmd", "N", "-l", "99999999999999999999"},
         "prog grp cmd",
         "Invalid value for '-l' / '--limit': '99999999999999999999' is not a valid integer."},
        {{"-o", "xml", "grp"},
         "prog",
         "Invalid value for '-o' / '--output': 'xml' is not one of 'table', 'json'."},
        {{"grp", "need", "-m", "v", "--exact", "a"},
         "prog grp need",
         "Invalid value for '--exact': 'a' is not one of 'A', 'B'."},
        {{"grp", "need"}, "prog grp need", "Missing option '-m' / '--must'."},
        {{"grp", "need", "-m", "v", "x"}, "prog grp need", "Got unexpected extra argument (x)"},
        {{"grp", "cmd", "N", "E", "a", "b"},
         "prog grp cmd",
         "Got unexpected extra arguments (a b)"},
        {{"grp", "cmd", "N", "--when", "x"},
         "prog grp cmd",
         "Invalid value for '--when': 'x' does not match the formats '%Y-%m-%d', "
         "'%Y-%m-%dT%H:%M:%S'."},
        {{"grp", "cmd", "N", "--when", "2023-02-29"},
         "prog grp cmd",
         "Invalid value for '--when': '2023-02-29' does not match the formats '%Y-%m-%d', "
         "'%Y-%m-%dT%H:%M:%S'."},
        {{"grp", "cmd", "N", "--when", "2024-01-01 trailing"},
         "prog grp cmd",
         "Invalid value for '--when': '2024-01-01 trailing' does not match the formats '%Y-%m-%d', "
         "'%Y-%m-%dT%H:%M:%S'."},
        {{"grp", "cmd", "N", "--file", "/no/such/file"},
         "prog grp cmd",
         "Invalid value for '--file': File '/no/such/file' does not exist."},
        {{"grp", "cmd", "N", "--file", "/"},
         "prog grp cmd",
         "Invalid value for '--file': File '/' is a directory."},
        // A device, like a pipe, could block or never end when it is read.
        {{"grp", "cmd", "N", "--file", "/dev/null"},
         "prog grp cmd",
         "Invalid value for '--file': File '/dev/null' is not a regular file."},
        // A body's own usage error is shown the same way.
        {{"grp", "cmd", "N", "-n", "usage"}, "prog grp cmd", "Bad name."},
    };
    for (const auto& c : cases) {
        Tree t;
        // The trace is left unchecked here because the last case fails inside the body, after the
        // callbacks have written theirs.
        Outcome r = t.run(c.args);
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_EQ(r.out, "");
        // The end of the report, from the hint to the final line break. Comparing it as a tail
        // leaves out the argument names in the usage line, which differ between commands.
        const std::string hint = "Try '" + c.usage + " -h' for help.\n\nError: " + c.reason + "\n";
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the usage line.
        EXPECT_EQ(r.err.rfind("Usage: " + c.usage + " [OPTIONS]", 0), 0u) << r.err;
        // Must stop the test on failure: with a shorter text the subtraction below would wrap
        // around to a huge position and substr would throw.
        ASSERT_GE(r.err.size(), hint.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << r.err;
    }
}

// Help, the version and a group named without a command all end the run with status 0, with their
// text on standard output and before any callback runs.
TEST(FacilityParse, HelpVersionAndBareGroupsStopTheRun) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;  // of standard output
    };
    // Help wins over faults in the same line: `--help nope` does not report the unknown command,
    // and `-l abc -fh` does not report the bad number, though the h is the second letter of its
    // word.
    const std::vector<Case> cases = {
        {{"--version"}, "zelto, version 9.9"},
        {{"-h"}, "Usage: prog [OPTIONS] COMMAND [ARGS]..."},
        {{}, "Usage: prog [OPTIONS] COMMAND [ARGS]..."},
        {{"grp"}, "Usage: prog grp [OPTIONS] COMMAND [ARGS]..."},
        {{"grp", "--help", "nope"}, "Usage: prog grp [OPTIONS] COMMAND [ARGS]..."},
        // Help comes before the checks of required options and values.
        {{"grp", "need", "-h"}, "Usage: prog grp need [OPTIONS]"},
        {{"grp", "cmd", "-l", "abc", "-fh"}, "Usage: prog grp cmd [OPTIONS] NAME [EXTRA]"},
    };
    for (const auto& c : cases) {
        Tree t;
        Outcome r = t.run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Takes the text up to the first line break, or all of it if there is none.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line);
        EXPECT_EQ(t.trace, "");
    }
    Tree t;
    // An Exit thrown by the body becomes the status of the run. The 7 differs from the statuses
    // that the facility gives by itself in these tests: 0, 1 and 2.
    EXPECT_EQ(t.run({"grp", "cmd", "N", "-n", "exit"}).status, 7);
}

// ---------------------------------------------------------------------------
// binding

// Every kind, with and without a value it always has, into its field.
struct Kinds {
    std::string arg;
    std::optional<std::string> arg_opt;
    std::optional<std::string> text;
    std::string text_def;
    std::string text_empty_def;
    std::optional<long long> number;
    long long number_def;
    // Plain although it may come from the environment: the default covers an unset or empty
    // variable.
    long long number_env;
    std::optional<std::string> choice;
    std::string choice_def;
    std::string when;  // required
    std::optional<std::string> file;
    // Has no state for "not given", unlike the pair below, which keeps it apart from an explicit
    // --no-pair.
    bool flag;
    std::optional<bool> pair;
    std::vector<std::string> list;
    std::vector<std::string> list_def;
    std::vector<long long> numbers;
};

// The brackets make an empty list visible as [] and set it apart from a list that holds one empty
// text, which would otherwise look the same only without them being counted.
std::string shown(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
}

// Writes all fields into one line, so a single comparison covers the whole struct. The field with
// the empty default stands between < and >, which shows that it is empty and not left out.
std::string shown(const Kinds& k) {
    std::vector<std::string> numbers;
    for (long long n : k.numbers) numbers.push_back(std::to_string(n));
    auto number = [](const std::optional<long long>& n) {
        return n ? std::to_string(*n) : std::string("-");
    };
    return "arg=" + k.arg + " arg_opt=" + opt(k.arg_opt) + " text=" + opt(k.text) +
           " text_def=" + k.text_def + " text_empty_def=<" + k.text_empty_def + ">" +
           " number=" + number(k.number) + " number_def=" + std::to_string(k.number_def) +
           " number_env=" + std::to_string(k.number_env) + " choice=" + opt(k.choice) +
           " choice_def=" + k.choice_def + " when=" + k.when + " file=" + opt(k.file) +
           " flag=" + (k.flag ? "1" : "0") +
           " pair=" + (k.pair ? (*k.pair ? "on" : "off") : "unset") + " list=" + shown(k.list) +
           " list_def=" + shown(k.list_def) + " numbers=" + shown(numbers);
}

// The body keeps a reference to `seen`, so the caller's string must outlive the returned tree. The
// callers declare the string first for that reason.
std::shared_ptr<Command> kinds_tree(std::string& seen) {
    // A group without a values struct has no options of its own, so the only callback in this tree
    // is that of the command.
    auto root = group("cli", "Root.");
    using V = Kinds;
    auto cmd =
        command<V>("kinds", "Kinds.", [&seen](const Context&, const V& v) { seen = shown(v); });
    cmd.add(Argument::text("ARG").into(&V::arg));
    cmd.add(Argument::text("ARG_OPT").optional().into(&V::arg_opt));
    cmd.add(Option::text({"--text"}, "").into(&V::text));
    cmd.add(Option::text({"--text-def"}, "").def("d").into(&V::text_def));
    cmd.add(Option::text({"--text-empty-def"}, "").def("").into(&V::text_empty_def));
    cmd.add(Option::integer({"--number"}, "").into(&V::number));
    cmd.add(Option::integer({"--number-def"}, "").def(7).into(&V::number_def));
    // The default is given as text here and as a number for --number-def; both arrive as integers.
    // As text it takes the same form as a value from the environment.
    cmd.add(Option::integer({"--number-env"}, "")
                .env("FACILITY_TEST_NUMBER")
                .def("1")
                .into(&V::number_env));
    cmd.add(Option::choice({"--choice"}, {"Red", "Blue"}, "", true).into(&V::choice));
    // A default is delivered like a given value: in its declared form.
    cmd.add(Option::choice({"--choice-def"}, {"Red", "Blue"}, "", true)
                .def("red")
                .into(&V::choice_def));
    cmd.add(Option::datetime({"--when"}, {"%Y-%m-%d"}, "").req().into(&V::when));
    cmd.add(Option::file({"--file"}, "").into(&V::file));
    cmd.add(Option::flag({"--flag"}, "").into(&V::flag));
    cmd.add(Option::flag_pair("--pair", "--no-pair", "").into(&V::pair));
    cmd.add(Option::text({"--list"}, "").many().into(&V::list));
    // The default of a repeatable option is one text split at blanks, and a run of blanks counts
    // as one: "a  b" gives [a,b]. Each item must be one of the declared choices.
    cmd.add(Option::choice({"--list-def"}, {"a", "b", "c"}, "")
                .def("a  b")
                .many()
                .env("FACILITY_TEST_LIST")
                .into(&V::list_def));
    cmd.add(Option::integer({"--numbers"}, "").many().into(&V::numbers));
    root->add(cmd);
    return root;
}

TEST(FacilityBind, EveryKindFillsItsField) {
    const auto file = std::filesystem::temp_directory_path() / "facility_test_kinds.txt";
    std::ofstream(file) << "x";
    const std::string resolved = std::filesystem::canonical(file).string();
    struct Case {
        std::vector<std::string> args;
        // Name and value of each variable to set for the case, as C strings because setenv takes
        // those.
        std::vector<std::pair<const char*, const char*>> env;
        std::string seen;
    };
    const std::string when = "when=2024-01-02 00:00:00";
    // The part of the expected line shared by the cases that leave these options out. It has
    // number_env=1, the default, so the cases that set the variable write their line in full.
    // choice_def=Red comes from a default declared as "red".
    const std::string absent =
        "text_def=d text_empty_def=<> number=- number_def=7 number_env=1 "
        "choice=- choice_def=Red " +
        when + " file=- flag=0";
    // Given values replace a list default and are not added to it: `--list-def c` gives [c], not
    // [a,b,c]. The signs of integers are read, so "+4" arrives as 4 and "-6" as -6.
    const std::vector<Case> cases = {
        // Absent options: optional fields empty, plain fields from the defaults.
        {{"kinds", "A", "--when", "2024-01-02"},
         {},
         "arg=A arg_opt=- text=- " + absent + " pair=unset list=[] list_def=[a,b] numbers=[]"},
        // Given: an empty text and a 0 are values, not absence.
        {{"kinds",
          "--text",
          "",
          "--text-def",
          "x",
          "--text-empty-def",
          "y",
          "--number",
          "0",
          "--number-def",
          "-3",
          "--number-env",
          "+4",
          "--choice",
          "blue",
          "--choice-def",
          "BLUE",
          "--when",
          "2024-01-02",
          "--file",
          file.string(),
          "--flag",
          "--pair",
          "--list",
          "p",
          "--list",
          "q",
          "--list-def",
          "c",
          "--numbers",
          "5",
          "--numbers",
          "-6",
          "A",
          "B"},
         {},
         "arg=A arg_opt=B text= text_def=x text_empty_def=<y> number=0 number_def=-3 "
         "number_env=4 choice=Blue choice_def=Blue " +
             when + " file=" + resolved + " flag=1 pair=on list=[p,q] list_def=[c] numbers=[5,-6]"},
        {{"kinds", "A", "--when", "2024-01-02", "--no-pair"},
         {},
         "arg=A arg_opt=- text=- " + absent + " pair=off list=[] list_def=[a,b] numbers=[]"},
        // The environment comes before the default, a repeatable one split at blanks.
        {{"kinds", "A", "--when", "2024-01-02"},
         {{"FACILITY_TEST_NUMBER", "12"}, {"FACILITY_TEST_LIST", " c  a "}},
         "arg=A arg_opt=- text=- text_def=d text_empty_def=<> number=- number_def=7 "
         "number_env=12 choice=- choice_def=Red " +
             when + " file=- flag=0 pair=unset list=[] list_def=[c,a] numbers=[]"},
        // ... and after the command line; an empty variable is not read.
        {{"kinds", "A", "--when", "2024-01-02", "--number-env", "3", "--list-def", "b"},
         {{"FACILITY_TEST_NUMBER", "12"}, {"FACILITY_TEST_LIST", "c"}},
         "arg=A arg_opt=- text=- text_def=d text_empty_def=<> number=- number_def=7 "
         "number_env=3 choice=- choice_def=Red " +
             when + " file=- flag=0 pair=unset list=[] list_def=[b] numbers=[]"},
        {{"kinds", "A", "--when", "2024-01-02"},
         {{"FACILITY_TEST_NUMBER", ""}, {"FACILITY_TEST_LIST", ""}},
         "arg=A arg_opt=- text=- " + absent + " pair=unset list=[] list_def=[a,b] numbers=[]"},
    };
    for (const auto& c : cases) {
        // Both variables are cleared first, since a case names only those it needs and the one
        // before may have set either.
        unsetenv("FACILITY_TEST_NUMBER");
        unsetenv("FACILITY_TEST_LIST");
        for (const auto& [name, value] : c.env) setenv(name, value, 1);
        // Declared ahead of the tree whose callback writes to it, so it is destroyed after the
        // tree.
        std::string seen;
        auto root = kinds_tree(seen);
        Streams s;
        Context ctx;
        EXPECT_EQ(facility::main(*root, ctx, "prog", c.args), 0) << s.err();
        EXPECT_EQ(seen, c.seen);
    }
    unsetenv("FACILITY_TEST_NUMBER");
    unsetenv("FACILITY_TEST_LIST");
    std::filesystem::remove(file);
}

// A bad value from the environment fails as one from the command line does, with status 2. The
// message names the option, not the variable.
TEST(FacilityBind, ValuesFromTheEnvironmentAreCheckedLikeGivenOnes) {
    setenv("FACILITY_TEST_NUMBER", "many", 1);
    std::string seen;
    auto root = kinds_tree(seen);
    Streams s;
    Context ctx;
    EXPECT_EQ(facility::main(*root, ctx, "prog", {"kinds", "A", "--when", "2024-01-02"}), 2);
    EXPECT_NE(
        s.err().find("Error: Invalid value for '--number-env': 'many' is not a valid integer."),
        std::string::npos)
        << s.err();
    // The string starts empty and the body alone writes to it, so an empty string shows that the
    // body did not run.
    EXPECT_EQ(seen, "") << "the body does not run";
    unsetenv("FACILITY_TEST_NUMBER");
}

// A field that does not fit its declaration, or a binding to another
// command's values, does not compile.
struct Fields {
    // One field for each shape an option or argument can be bound to. Only the member pointers are
    // used, as template arguments of the checks below.
    std::string text;
    std::optional<std::string> maybe_text;
    long long number;
    std::optional<long long> maybe_number;
    bool on;
    std::optional<bool> toggle;
    std::vector<std::string> list;
    std::vector<long long> numbers;
};
// Repeats the name and the type of a field above, so a refusal can come only from the struct it
// belongs to.
struct OtherFields {
    std::string text;
};

// True when into() accepts the member pointer. A refusal yields false rather than a build error
// only if it shows in the declaration of into(), through its constraints or parameter types; a
// static_assert in its body would not be seen here.
template <class Builder, auto Field>
concept binds = requires(const Builder& b) {
    b.into(Field);
};
// Tests a default given as text. Integers accept one too, as kinds_tree does with def("1").
template <class Builder>
concept takes_default = requires(const Builder& b) {
    b.def("x");
};
template <class Builder>
concept takes_integer_default = requires(const Builder& b) {
    b.def(1);
};
template <class Builder>
concept repeats = requires(const Builder& b) {
    b.many();
};
template <class Builder>
concept made_optional = requires(const Builder& b) {
    b.optional();
};
// Asks whether the declaration of a command with values struct V accepts an option or argument
// that is already bound.
template <class V, class Bound>
concept adds = requires(Declared<V>& d, Bound b) {
    d.add(b);
};
// A group declared without a values struct takes commands, nothing else.
template <class Declaration>
concept plain_group_adds = requires(Command& c, Declaration d) {
    c.add(d);
};

using Text = decltype(Option::text({}, ""));
using TextDefault = decltype(Option::text({}, "").def("x"));
using TextRequired = decltype(Option::text({}, "").req());
using TextEnv = decltype(Option::text({}, "").env("X").meta("M"));
using TextMany = decltype(Option::text({}, "").many());
using TextManyDefault = decltype(Option::text({}, "").def("a b").many());
using Integer = decltype(Option::integer({}, ""));
using IntegerDefault = decltype(Option::integer({}, "").def(1));
using IntegerRequired = decltype(Option::integer({}, "").req());
using IntegerMany = decltype(Option::integer({}, "").many());
using Choice = decltype(Option::choice({}, {}, ""));
using ChoiceDefault = decltype(Option::choice({}, {}, "").def("x"));
using When = decltype(Option::datetime({}, {}, ""));
using FileRequired = decltype(Option::file({}, "").req());
using Flag = decltype(Option::flag({}, ""));
using Pair = decltype(Option::flag_pair("--p", "--no-p", ""));
using Arg = decltype(Argument::text("A"));
using ArgOptional = decltype(Argument::text("A").optional());

// With neither default nor requirement the value may be absent, so only an optional field fits; a
// plain one could not show the absence.
static_assert(binds<Text, &Fields::maybe_text> && !binds<Text, &Fields::text>);
// The kind of the value and its number must fit as well: a text goes neither into an integer nor,
// without many(), into a list.
static_assert(!binds<Text, &Fields::maybe_number> && !binds<Text, &Fields::list>);
// The environment promises no value, as the variable may be unset, so env() leaves the need for an
// optional field unchanged.
static_assert(binds<TextEnv, &Fields::maybe_text> && !binds<TextEnv, &Fields::text>);
// The rule holds in both directions: a value that is always there is refused by an optional field,
// so the field type tells a reader whether to expect absence.
static_assert(binds<TextDefault, &Fields::text> && !binds<TextDefault, &Fields::maybe_text>);
static_assert(binds<TextRequired, &Fields::text> && !binds<TextRequired, &Fields::maybe_text>);
// A repeatable option needs no default for its plain vector, because an empty list already means
// that it was not given.
static_assert(binds<TextMany, &Fields::list> && !binds<TextMany, &Fields::maybe_text>);
static_assert(binds<TextManyDefault, &Fields::list> && !binds<TextManyDefault, &Fields::text>);
// Integers follow the same rules as texts, with long long as the type of the value.
static_assert(binds<Integer, &Fields::maybe_number> && !binds<Integer, &Fields::number>);
static_assert(!binds<Integer, &Fields::maybe_text>);
static_assert(binds<IntegerDefault, &Fields::number> && !binds<IntegerDefault, &Fields::text>);
static_assert(binds<IntegerRequired, &Fields::number>);
static_assert(binds<IntegerMany, &Fields::numbers> && !binds<IntegerMany, &Fields::list>);
// Choices, times and files are all delivered as text, so they fit text fields, optional or plain
// by the same rule.
static_assert(binds<Choice, &Fields::maybe_text> && binds<ChoiceDefault, &Fields::text>);
static_assert(binds<When, &Fields::maybe_text> && !binds<When, &Fields::text>);
static_assert(binds<FileRequired, &Fields::text> && !binds<FileRequired, &Fields::maybe_text>);
// A flag has two states and a pair three, so neither fits the field of the other.
static_assert(binds<Flag, &Fields::on> && !binds<Flag, &Fields::toggle>);
static_assert(binds<Pair, &Fields::toggle> && !binds<Pair, &Fields::on>);
// Arguments start the other way round from options: they are required, hence plain, until
// optional() is called.
static_assert(binds<Arg, &Fields::text> && !binds<Arg, &Fields::maybe_text>);
static_assert(binds<ArgOptional, &Fields::maybe_text> && !binds<ArgOptional, &Fields::text>);
// Flags take no default, no requirement and no repetition; only integers
// take a number as default; an optional argument is not made optional again.
static_assert(!takes_default<Flag> && !takes_default<Pair> && !repeats<Flag> && !repeats<Pair>);
// The counterpart of the refusals above: it shows that these concepts can be true, so a misspelt
// call inside them would not go unnoticed.
static_assert(takes_default<Text> && repeats<Text> && takes_default<Integer>);
static_assert(takes_integer_default<Integer> && !takes_integer_default<Text>);
// Once many() has been called, a single number is no longer accepted as the default.
static_assert(!takes_integer_default<IntegerMany>);
static_assert(made_optional<Arg> && !made_optional<ArgOptional>);
// A bound option carries the type of its values struct, so one made for another command is refused
// although its field looks the same.
static_assert(adds<Fields, BoundOption<Fields>> && !adds<Fields, BoundOption<OtherFields>>);
static_assert(adds<Fields, BoundArgument<Fields>> && !adds<Fields, BoundArgument<OtherFields>>);
// An option that was never bound cannot be added, so a forgotten into() stops the build instead of
// losing the value.
static_assert(!adds<Fields, Option> && !adds<Fields, Text>);
// A plain group has no struct to receive values, so options and arguments are refused here whether
// they are bound or not.
static_assert(!plain_group_adds<Option> && !plain_group_adds<Text> && !plain_group_adds<Argument>);
static_assert(!plain_group_adds<Arg> && !plain_group_adds<BoundOption<Fields>>);
static_assert(plain_group_adds<std::shared_ptr<Command>>);

// ---------------------------------------------------------------------------
// help layout

TEST(FacilityHelp, PageLayout) {
    // Only needed to declare the options. The page is made from the declarations alone, so no
    // value is ever parsed into it.
    struct V {
        std::string item_id;
        std::optional<std::string> other;
        long long limit;
        std::string status;
        std::optional<std::string> long_name;
        std::optional<bool> shared;
    };
    // The shared indentation of the help text is replaced by the page's own two blanks, and deeper
    // indentation is kept. A block that opens with a \b line is printed without wrapping. The
    // second \b follows no empty line, so it opens no block and is printed as it stands.
    auto cmd = command<V>("show",
                          "    First block of running text that is long enough to need wrapping\n"
                          "    onto a second line.\n"
                          "\n"
                          "      Indented block keeps its indentation when it is re-wrapped here.\n"
                          "\n"
                          "    \b\n"
                          "    Examples:\n"
                          "        prog show --a 1   keep   these   blanks\n"
                          "    \b\n"
                          "        prog show\n",
                          [](const Context&, const V&) {});
    cmd.add(Argument::text("ITEM_ID").into(&V::item_id));
    cmd.add(Argument::text("OTHER").optional().into(&V::other));
    cmd.add(Option::integer({"-l", "--limit"}, "Maximum number of things to return.")
                .def(25)
                .into(&V::limit));
    // A default and a requirement may be declared together; the help then names both in one pair
    // of brackets.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED"}, "Status.")
                .def("PAUSED")
                .req()
                .into(&V::status));
    // With its value name the left column needs 35 places, one more than the 34 at which the help
    // texts start, so the help moves to the next line.
    cmd.add(Option::text({"--a-rather-long-option-name"}, "Help on its own line.")
                .meta("VALUE")
                .into(&V::long_name));
    // Has an empty help text, so its line ends right after the names, without trailing blanks.
    cmd.add(Option::flag_pair("--shared", "--no-shared", "").into(&V::shared));
    // 60 columns leave 58 for the text. "Maximum number of things" starts after 34 places and ends
    // exactly at 58. The next line would need 34 + 25 = 59 with its "25]", so that part wraps.
    const std::string page = help_page(*cmd.node(), "prog show", 60);
    EXPECT_EQ(page,
              "Usage: prog show [OPTIONS] ITEM_ID [OTHER]\n"
              "\n"
              "  First block of running text that is long enough to need\n"
              "  wrapping onto a second line.\n"
              "\n"
              "    Indented block keeps its indentation when it is\n"
              "    re-wrapped here.\n"
              "\n"
              "  Examples:\n"
              "      prog show --a 1   keep   these   blanks\n"
              "  \b\n"
              "      prog show\n"
              "\n"
              "Options:\n"
              "  -l, --limit INTEGER             Maximum number of things\n"
              "                                  to return.  [default:\n"
              "                                  25]\n"
              "  --status [ACTIVE|PAUSED]        Status.  [default:\n"
              "                                  PAUSED; required]\n"
              "  --a-rather-long-option-name VALUE\n"
              "                                  Help on its own line.\n"
              "  --shared / --no-shared\n"
              "  -h, --help                      Show this message and\n"
              "                                  exit.\n");
}

TEST(FacilityHelp, GroupListsItsCommandsSortedWithShortHelp) {
    // The commands are added out of order on purpose: zeta, alpha, mid. The listing has to sort
    // them by name.
    auto g = group("things", "Manage things.");
    auto body = [](const Context&, const NoValues&) {};
    g->add(command<NoValues>("zeta", "Last. Not shown.", body));
    // The opening \b line is left out of the summary, and the text is cut between two words, with
    // dots after the last one that fits.
    g->add(command<NoValues>(
        "alpha", "\b\nA summary line that runs on far past the room that the listing has for it",
        body));
    // A summary stops at the end of the first block, so the second block stays out even though
    // there is room for it.
    g->add(command<NoValues>("mid", "No period but fits\n\nSecond block.", body));
    // A width of 0 gives the full page width. With only short names the help column moves left, to
    // two blanks after the longest of them.
    const std::string page = help_page(*g, "prog things", 0);
    EXPECT_EQ(page,
              "Usage: prog things [OPTIONS] COMMAND [ARGS]...\n"
              "\n"
              "  Manage things.\n"
              "\n"
              "Options:\n"
              "  -h, --help  Show this message and exit.\n"
              "\n"
              "Commands:\n"
              "  alpha  A summary line that runs on far past the room that the listing...\n"
              "  mid    No period but fits\n"
              "  zeta   Last.\n");
}

TEST(FacilityHelp, ShortHelpAndWidth) {
    struct Case {
        std::string help;
        std::size_t limit;
        std::string expected;
    };
    // The limit includes the dots: "A sentence much..." has 18 characters, and with "too" it would
    // have 22, over the limit of 20. Characters are counted, not bytes: the accented text is 17
    // characters long but 32 bytes in UTF-8, and still fits 17.
    const std::vector<Case> cases = {
        {"Fits whole without a period", 40, "Fits whole without a period"},
        {"Ends here. More words follow", 40, "Ends here."},
        {"A sentence much too long for it. Second.", 20, "A sentence much..."},
        {"  Collapses   its\n  white   space.", 40, "Collapses its white space."},
        {"\b\nExamples: x", 40, "Examples: x"},
        {"ééééé ééééé ééééé", 17, "ééééé ééééé ééééé"},
        {"", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::short_help(c.help, c.limit), c.expected) << c.help;

    // Two columns are kept free and the result stays between 50 and 78: 70 gives 68, 200 is capped
    // at 78 and 30 is raised to 50. A 0 gives the full 78, not the minimum.
    EXPECT_EQ(layout::page_width(0), 78);
    EXPECT_EQ(layout::page_width(200), 78);
    EXPECT_EQ(layout::page_width(70), 68);
    EXPECT_EQ(layout::page_width(30), 50);
}

// ---------------------------------------------------------------------------
// confirmation

TEST(FacilityConfirm, AnswersAndAbort) {
    struct Case {
        std::string input;
        bool goes_on;
        std::string err;
    };
    // An empty line means no, and an unknown answer is asked again. Where the input ends without a
    // line break, as with "No" or nothing at all, one is written before "Aborted!" so that it
    // starts on its own line.
    const std::vector<Case> cases = {
        {"y\n", true, "Go? [y/N]: "},
        {"YES\n", true, "Go? [y/N]: "},
        {"maybe\nY\n", true, "Go? [y/N]: Error: invalid input\nGo? [y/N]: "},
        {"n\n", false, "Go? [y/N]: Aborted!\n"},
        {"\n", false, "Go? [y/N]: Aborted!\n"},
        {"No", false, "Go? [y/N]: \nAborted!\n"},
        {"", false, "Go? [y/N]: \nAborted!\n"},
        {"what\n", false, "Go? [y/N]: Error: invalid input\nGo? [y/N]: \nAborted!\n"},
    };
    for (const auto& c : cases) {
        Streams s(c.input);
        // confirm() returns nothing: it comes back on a yes and throws Exit on anything that ends
        // the question otherwise. The 0 therefore stands for a normal return.
        int status = 0;
        try {
            confirm("Go?");
        } catch (const Exit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, c.goes_on ? 0 : 1) << c.input;
        EXPECT_EQ(s.err(), c.err) << c.input;
        // The question and the messages go to the error stream, so standard output holds nothing
        // but results.
        EXPECT_EQ(s.out(), "");
    }
}

}  // namespace

namespace {

// An input that never ends a line, as /dev/zero: NUL bytes up to `limit`,
// counting what was taken.
class EndlessZeros : public std::streambuf {
public:
    explicit EndlessZeros(std::size_t limit) : limit_(limit) {}
    // Counts whole chunks as they are handed over, not the characters read from them, so it may
    // exceed what the reader used by up to 4095.
    std::size_t taken() const { return taken_; }

protected:
    // Called by the stream when the current chunk is used up. It offers the same chunk again and
    // returns its first character without consuming it, as the stream buffer contract asks.
    int_type underflow() override {
        // Ends the input at last, so that a reader without a bound of its own fails the test
        // instead of hanging it.
        if (taken_ >= limit_) return traits_type::eof();
        taken_ += sizeof chunk_;
        setg(chunk_, chunk_, chunk_ + sizeof chunk_);
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    // Filled with zeros once and never written again, which is why one chunk can serve for the
    // whole input.
    char chunk_[4096] = {};
    std::size_t limit_;
    std::size_t taken_ = 0;
};

TEST(FacilityConfirm, AnEndlessAnswerIsNotReadWithoutEnd) {
    // 256 MiB, far above the 1 MiB allowed at the end, so a reader that goes on to the end of the
    // input is told apart from one that stops by itself.
    EndlessZeros zeros(256u << 20);
    std::istream in(&zeros);
    std::ostringstream out, err;
    // The streams are swapped by hand because Streams can take its input only from a string.
    Io saved = io();
    set_io(Io{&out, &err, &in, false, false, 80});
    int status = 0;
    try {
        confirm("Go?");
    } catch (const Exit& e) {
        status = e.status;
    }
    // Put back before the checks and while the local streams still exist, so the facility is not
    // left with pointers to destroyed ones.
    set_io(saved);
    EXPECT_EQ(status, 1);
    // The overlong answer ends the question as the end of input does. The prompt appears once, so
    // it is not treated as an invalid answer and asked again.
    EXPECT_EQ(err.str(), "Go? [y/N]: \nAborted!\n");
    EXPECT_LT(zeros.taken(), 1u << 20);
}

}  // namespace
