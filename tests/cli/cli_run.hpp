/*
 * Turns each run into a shell command line: placeholders in the arguments are expanded, everything
 * is single-quoted, and both streams are redirected to files under the scratch folder. Those files
 * are read back and removed before the Outcome is returned, so a test may then check that the
 * folder is empty.
 */
#pragma once
// Runs the built kestrune-cli (or another program) in a scratch folder and
// collects its exit status and output streams.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace kestrune::testing {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty text, the same as an empty file.
inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Inside single quotes only the quote itself is special: it's becomes 'it'\''s'.
inline std::string shell_quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// "{data}" and "{tmp}" in an argument stand for the fixture and scratch folders.
inline std::string expand(std::string arg, const fs::path& tmp) {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{data}", KESTRUNE_TEST_DATA "/cli"},
          {"{tmp}", tmp.string()}}) {
        for (auto at = arg.find(key); at != std::string::npos; at = arg.find(key))
            arg.replace(at, key.size(), value);
    }
    return arg;
}

inline Outcome run_command(const std::string& program, const std::vector<std::string>& args,
                           const fs::path& tmp) {
    std::string command = shell_quoted(program);
    for (const std::string& arg : args) command += " " + shell_quoted(expand(arg, tmp));
    fs::path out = tmp / "stdout.txt", err = tmp / "stderr.txt";
    command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    int raw = std::system(command.c_str());
    Outcome run;
    // A program ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

inline Outcome run_cli(const std::vector<std::string>& args, const fs::path& tmp) {
    return run_command(KESTRUNE_CLI, args, tmp);
}

}  // namespace kestrune::testing
