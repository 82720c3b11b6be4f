/*
 * Constructs the wrapper's owned simulated machine from description text.
 */
#include "tests/support/forwarding_machine.h"

#include <gtest/gtest.h>

namespace testsupport {

ForwardingMachine::ForwardingMachine(const std::string& description) {
    std::string error;
    m_owned = machine::sim::SimMachine::FromText(description, error);
    EXPECT_TRUE(m_owned != nullptr) << error;
    // Retries with an empty description so the test continues instead of dereferencing null.
    if (!m_owned) m_owned = machine::sim::SimMachine::FromText("", error);
    m_inner = m_owned.get();
}

}  // namespace testsupport
