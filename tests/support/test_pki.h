// Certificates made at test time: a CA and server certificates it signs.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

struct ServerIdentity {
    std::string certFile; // PEM certificate
    std::string keyFile;  // PEM private key
};

class TestPki {
public:
    // Files go into a fresh private temporary folder, removed with the object.
    TestPki();
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    const std::string& caFile() const { return m_caFile; }
    const std::string& folder() const { return m_folder; }
    // A server certificate for these DNS names signed by this CA.
    ServerIdentity issue(const std::vector<std::string>& names, const std::string& label);

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::string m_folder;
    std::string m_caFile;
};

} // namespace qv::test
