// The command-line option parser: a table of options, the option variables it
// sets, error echoes with a caret under the fault, and the file arguments.
#pragma once

#include <cstddef>
#include <cstdio>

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
};

/// What one option row acts on. Exactly one member is set, the one its kind
/// uses; a row whose member for its kind is null is accepted and ignored.
struct OptionArg {
  int* intVar = nullptr;                // FLAG, INT_VALUE
  double* realVar = nullptr;            // REAL_VALUE
  char** stringVar = nullptr;           // STRING_VALUE
  void (*intCall)(int) = nullptr;       // FLAG_CALL, INT_CALL
  void (*realCall)(double) = nullptr;   // REAL_CALL
  void (*stringCall)(char*) = nullptr;  // STRING_CALL

  constexpr OptionArg() = default;
  constexpr OptionArg(std::nullptr_t) {}
  constexpr OptionArg(int* v) : intVar(v) {}
  constexpr OptionArg(double* v) : realVar(v) {}
  constexpr OptionArg(char** v) : stringVar(v) {}
  constexpr OptionArg(void (*f)(int)) : intCall(f) {}
  constexpr OptionArg(void (*f)(double)) : realCall(f) {}
  constexpr OptionArg(void (*f)(char*)) : stringCall(f) {}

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

/// The option variables: process-wide Booleans, 0 until an option sets them.
/// (-p and -T land in showPrecedenceConflict and user_templatename.)
extern int basisflag, compress, rpflag, nolinenosflag, quiet, noResort,
    statistics, version;
/// -m (an ES module), -t (TypeScript declarations), -M (a source map).
extern int esmodule, declarationsflag, sourcemapflag;
/// -e: explain each conflict on standard error.
extern int explainflag;

/// The program's option table.
extern Option options[];

/// Records the command line, the table and the message stream; when argv,
/// argv[0] and the table are all present, processes every option argument.
/// Returns 0 when all were valid; otherwise reports each fault, lists the
/// valid options and exits with status 1.
int OptInit(char** argv, Option* table, FILE* err);

/// The number of file arguments: those after argv[0] that neither begin with
/// "-" or "+" nor contain "=".
int OptNArgs();

/// The position in argv of file argument number n (from 0), or -1.
int argindex(int n);

/// Writes the listing of the recorded table's options to the message stream.
void OptPrint();

/// Echoes the command line to err and marks character k of argument n.
void errline(int n, int k, FILE* err);

/// Stores a private copy of text as the template file name (-T).
void handle_T_option(char* text);

}  // namespace vesk
