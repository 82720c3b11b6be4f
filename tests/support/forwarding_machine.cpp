#include "tests/support/forwarding_machine.h"

#include <gtest/gtest.h>

namespace testsupport {

ForwardingMachine::ForwardingMachine(const std::string& description) {
    std::string error;
    m_inner = machine::sim::SimMachine::FromText(description, error);
    EXPECT_TRUE(m_inner != nullptr) << error;
    if (!m_inner) m_inner = machine::sim::SimMachine::FromText("", error);
}

}  // namespace testsupport
