/*
 * Hands the modal-window watch a rule set that prints faults to stderr and has the other windows
 * closed.
 */
#include "bench/ShownWindows.h"

#include <QString>

#include <cstdio>

namespace bench {

void answerShownWindows() {
    ModalAnswerRules rules;
    rules.fail = [](const QString& fault) { std::fprintf(stderr, "sumvera-bench: %s\n", fault.toUtf8().constData()); };
    rules.closeOtherWindows = true;
    watchModalWindows(std::move(rules));
}

}  // namespace bench
