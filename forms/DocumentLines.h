#pragma once
// The lines of a document live in the documents layer; this name stays for the line grid.
#include "documents/DocumentLines.h"
