// The grammar tokenizer: cuts the preprocessed text into tokens and hands
// each interned token text with its line to a sink.
#pragma once

namespace vesk {

/// Receives one token: its interned text and the line of its first byte.
using TokenSink = void (*)(void* ctx, const char* token, int line);

/// Tokenizes `text` up to its terminating NUL, calling `sink` for every
/// token. Bytes of `text` are changed only for the moment a token is
/// interned. Errors are reported against `filename`; returns their number.
int Tokenize(char* text, const char* filename, TokenSink sink, void* ctx);

}  // namespace vesk
