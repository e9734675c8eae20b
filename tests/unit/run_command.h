// Runs commands for tests: a shell command line with its exit status and
// standard output, or a program with its words and no shell.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

struct CommandRun {
    int status = -1;  // the exit status; -1 when it did not exit
    std::string out;
};

inline CommandRun RunShell(const std::string& command)
{
    CommandRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// In a child process: runs the program with these words, without a shell
// (the program is looked up in PATH); exit status 127 when it cannot run.
[[noreturn]] inline void ExecWords(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Starts the program with these words in a child process; its pid, or -1.
inline pid_t SpawnWords(const std::vector<std::string>& words)
{
    const pid_t pid = fork();
    if (pid == 0)
        ExecWords(words);
    return pid;
}
