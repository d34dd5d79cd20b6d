// Included ahead of every game source by the build (see morlex_game_code in
// src/CMakeLists.txt): the game reaches the host only through the machine
// (platform/machine.h), so the C and C++ libraries' own ways out of it are
// build errors here. Each refused name turns into a name that says what to
// use instead, and the compiler's note names the macro it came from; the
// standard headers that are nothing but a way out (<chrono>, <fstream>,
// <thread>...) are refused whole by the files of app/refused, which the
// build finds before the real ones.
//
// The standard headers the game uses come first, so that they are read
// before their names are refused: a header the game starts to use joins
// this list.
#pragma once

#ifdef __cplusplus
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#endif

// From here on, the headers of app/refused refuse to be read.
#define MORLEX_GAME_CODE

// Time and clocks.
#define MORLEX_REFUSED_TIME \
  game_code_reads_the_time_with_pc_TimeOfDay_and_waits_with_Delay
#define time MORLEX_REFUSED_TIME
#define clock MORLEX_REFUSED_TIME
#define clock_gettime MORLEX_REFUSED_TIME
#define gettimeofday MORLEX_REFUSED_TIME
#define difftime MORLEX_REFUSED_TIME
#define mktime MORLEX_REFUSED_TIME
#define localtime MORLEX_REFUSED_TIME
#define gmtime MORLEX_REFUSED_TIME
#define timespec_get MORLEX_REFUSED_TIME
#define chrono MORLEX_REFUSED_TIME
#define sleep MORLEX_REFUSED_TIME
#define usleep MORLEX_REFUSED_TIME
#define nanosleep MORLEX_REFUSED_TIME

// Files and file streams.
#define MORLEX_REFUSED_FILE game_code_opens_files_with_pc_OpenFile
#define FILE MORLEX_REFUSED_FILE
#define fopen MORLEX_REFUSED_FILE
#define freopen MORLEX_REFUSED_FILE
#define fclose MORLEX_REFUSED_FILE
#define fread MORLEX_REFUSED_FILE
#define fwrite MORLEX_REFUSED_FILE
#define fseek MORLEX_REFUSED_FILE
#define ftell MORLEX_REFUSED_FILE
#define fgets MORLEX_REFUSED_FILE
#define tmpfile MORLEX_REFUSED_FILE
#define ifstream MORLEX_REFUSED_FILE
#define ofstream MORLEX_REFUSED_FILE
#define fstream MORLEX_REFUSED_FILE
#define filebuf MORLEX_REFUSED_FILE
#define filesystem MORLEX_REFUSED_FILE

// Standard input and output. stdin, stdout and stderr are macros of the C
// library already.
#define MORLEX_REFUSED_OUTPUT game_code_prints_with_PrintLine_and_PrintText
#undef stdin
#undef stdout
#undef stderr
#undef putc
#undef getc
#undef putchar
#undef getchar
#define stdin MORLEX_REFUSED_OUTPUT
#define stdout MORLEX_REFUSED_OUTPUT
#define stderr MORLEX_REFUSED_OUTPUT
#define cin MORLEX_REFUSED_OUTPUT
#define cout MORLEX_REFUSED_OUTPUT
#define cerr MORLEX_REFUSED_OUTPUT
#define clog MORLEX_REFUSED_OUTPUT
#define wcout MORLEX_REFUSED_OUTPUT
#define printf MORLEX_REFUSED_OUTPUT
#define vprintf MORLEX_REFUSED_OUTPUT
#define fprintf MORLEX_REFUSED_OUTPUT
#define puts MORLEX_REFUSED_OUTPUT
#define fputs MORLEX_REFUSED_OUTPUT
#define putc MORLEX_REFUSED_OUTPUT
#define fputc MORLEX_REFUSED_OUTPUT
#define putchar MORLEX_REFUSED_OUTPUT
#define perror MORLEX_REFUSED_OUTPUT
#define scanf MORLEX_REFUSED_OUTPUT
#define getc MORLEX_REFUSED_OUTPUT
#define getchar MORLEX_REFUSED_OUTPUT

// Directories: the game changes them through the DOS shell, as it lists
// the drive.
#define MORLEX_REFUSED_DIRECTORY \
  game_code_changes_directory_with_pc_RunShellCommand
#define chdir MORLEX_REFUSED_DIRECTORY
#define getcwd MORLEX_REFUSED_DIRECTORY
#define opendir MORLEX_REFUSED_DIRECTORY
#define readdir MORLEX_REFUSED_DIRECTORY
#define closedir MORLEX_REFUSED_DIRECTORY
#define mkdir MORLEX_REFUSED_DIRECTORY
#define rmdir MORLEX_REFUSED_DIRECTORY

// The environment.
#define MORLEX_REFUSED_ENVIRONMENT \
  game_code_reads_the_environment_with_pc_GetEnvironment
#define getenv MORLEX_REFUSED_ENVIRONMENT
#define secure_getenv MORLEX_REFUSED_ENVIRONMENT
#define setenv MORLEX_REFUSED_ENVIRONMENT
#define putenv MORLEX_REFUSED_ENVIRONMENT
#define unsetenv MORLEX_REFUSED_ENVIRONMENT
#define environ MORLEX_REFUSED_ENVIRONMENT

// Random numbers: the game's own generator, seeded from the machine's
// clock, keeps a replay the same.
#define MORLEX_REFUSED_RANDOM \
  game_code_draws_numbers_with_Random_of_app_random_h
#define rand MORLEX_REFUSED_RANDOM
#define srand MORLEX_REFUSED_RANDOM
#define random MORLEX_REFUSED_RANDOM
#define srandom MORLEX_REFUSED_RANDOM
#define drand48 MORLEX_REFUSED_RANDOM
#define random_device MORLEX_REFUSED_RANDOM
#define mt19937 MORLEX_REFUSED_RANDOM
#define mt19937_64 MORLEX_REFUSED_RANDOM
#define minstd_rand MORLEX_REFUSED_RANDOM
#define default_random_engine MORLEX_REFUSED_RANDOM

// Threads: the game runs on one thread and waits through the machine.
#define MORLEX_REFUSED_THREAD \
  game_code_runs_on_one_thread_and_waits_through_the_machine
#define thread MORLEX_REFUSED_THREAD
#define jthread MORLEX_REFUSED_THREAD
#define this_thread MORLEX_REFUSED_THREAD
#define async MORLEX_REFUSED_THREAD
#define pthread_create MORLEX_REFUSED_THREAD

// Processes: commands run in the DOS shell, and the program ends through
// the machine, which lets the host finish its recording and its window.
#define MORLEX_REFUSED_COMMAND game_code_runs_commands_with_pc_RunShellCommand
#define system MORLEX_REFUSED_COMMAND
#define popen MORLEX_REFUSED_COMMAND
#define fork MORLEX_REFUSED_COMMAND
#define vfork MORLEX_REFUSED_COMMAND
#define execl MORLEX_REFUSED_COMMAND
#define execle MORLEX_REFUSED_COMMAND
#define execlp MORLEX_REFUSED_COMMAND
#define execv MORLEX_REFUSED_COMMAND
#define execve MORLEX_REFUSED_COMMAND
#define execvp MORLEX_REFUSED_COMMAND
#define execvpe MORLEX_REFUSED_COMMAND
#define MORLEX_REFUSED_END game_code_ends_the_program_with_pc_EndProgram
#define exit MORLEX_REFUSED_END
#define _Exit MORLEX_REFUSED_END
#define _exit MORLEX_REFUSED_END
#define quick_exit MORLEX_REFUSED_END
#define abort MORLEX_REFUSED_END
#define atexit MORLEX_REFUSED_END
