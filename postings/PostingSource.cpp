/*
 * Rejects a source whose module, kind or number is empty or only spaces; its book may stay empty.
 */
#include "postings/PostingSource.h"

#include <stdexcept>

namespace postings {

void requireSource(const PostingSource& source) {
    if (source.module.trimmed().isEmpty() || source.kind.trimmed().isEmpty() || source.docno.trimmed().isEmpty())
        throw std::invalid_argument("a posting needs its module, document kind and number");
}

}  // namespace postings
