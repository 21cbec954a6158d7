#include "support/ModalAnswers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Every application of a test process is watched from its making; a fault fails the test.
void watchApplication() {
    ModalAnswerRules rules;
    rules.fail = [](const QString& fault) { ADD_FAILURE() << fault.toStdString(); };
    watchModalWindows(std::move(rules));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchApplication)
