// Dropping the process-wide tables, so tests can run several grammars.
#include "core/tables.h"

namespace vesk {

void Strsafe_reset();
void Symbol_reset();
void StateTable_reset();

void Tables_reset() {
  Strsafe_reset();
  Symbol_reset();
  StateTable_reset();
}

}  // namespace vesk
