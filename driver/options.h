// The command-line option parser: a table of options, the option variables it
// sets, error echoes with a caret under the fault, and the file arguments.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

enum OptionKind {
  FLAG = 1,      // -L, +L: the int becomes 1 or 0
  INT_VALUE,     // L=value: the int becomes the value
  REAL_VALUE,    // L=value: the double becomes the value
  STRING_VALUE,  // L=value: the string pointer becomes the text after "="
  FLAG_CALL,     // -L, +L: the function is called with 1 or 0
  INT_CALL,      // L=value: the function is called with the int value
  REAL_CALL,     // L=value: the function is called with the double value
  STRING_CALL,   // -Ltext, +Ltext, L=text: the function is called with the text
  NEXT_STRING_CALL,  // STRING_CALL, and -L alone takes the next argument as its text
};

/// What one option row acts on. Exactly one member is set, the one its kind
/// uses; a row whose member for its kind is null is accepted and ignored.
/// The calls may carry what they act on (the -T row stores into the run's
/// options).
struct OptionArg {
  int* intVar = nullptr;                      // FLAG, INT_VALUE
  double* realVar = nullptr;                  // REAL_VALUE
  char** stringVar = nullptr;                 // STRING_VALUE
  std::function<void(int)> intCall;           // FLAG_CALL, INT_CALL
  std::function<void(double)> realCall;       // REAL_CALL
  std::function<void(char*)> stringCall;      // STRING_CALL

  OptionArg() = default;
  OptionArg(std::nullptr_t) {}
  OptionArg(int* v) : intVar(v) {}
  OptionArg(double* v) : realVar(v) {}
  OptionArg(char** v) : stringVar(v) {}
  OptionArg(void (*f)(int)) : intCall(f) {}
  OptionArg(void (*f)(double)) : realCall(f) {}
  OptionArg(void (*f)(char*)) : stringCall(f) {}
  OptionArg(std::function<void(char*)> f) : stringCall(std::move(f)) {}

  bool isNull() const {
    return !intVar && !realVar && !stringVar && !intCall && !realCall && !stringCall;
  }
};

/// One row of an option table; a row with a null label ends the table.
struct Option {
  OptionKind kind = FLAG;
  const char* label = nullptr;
  OptionArg arg;
  const char* help = nullptr;
};

/// The program's option table, its rows acting on `o`; the last row, with a
/// null label, ends it.
std::vector<Option> option_table(Options* o);

/// Records the command line, the table and the message stream; when argv,
/// argv[0] and the table are all present, processes every option argument.
/// Returns the number of faults: each is reported, and when there is one the
/// valid options are listed after them.
int OptInit(char** argv, Option* table, FILE* err);

/// The number of file arguments: those after argv[0] that neither begin with
/// "-" or "+" nor contain "=".
int OptNArgs();

/// The position in argv of file argument number n (from 0), or -1.
int argindex(int n);

/// Writes the listing of the recorded table's options to `out`, the message
/// stream when null.
void OptPrint(FILE* out = nullptr);

/// Echoes the command line to err and marks character k of argument n.
void errline(int n, int k, FILE* err);

/// Stores text as the template file name (-T) of `o`, replacing an earlier
/// one.
void handle_T_option(Options* o, char* text);

}  // namespace vesk
