/* ordinals.dll: exports by ordinal (see ordinals.def) and has no entry point, so loading it
   calls nothing. Built without the C runtime, whose start-up code would be an entry point. */
#include "module_facts.h"

int NamedValue(void) { return VORN_ORDINALS_NAMED_VALUE; }

int UnnamedValue(void) { return VORN_ORDINALS_UNNAMED_VALUE; }
