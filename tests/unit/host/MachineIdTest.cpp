/*
 * Checks the machine identifier against references computed by a Python 3 program.
 * GetAdapterAddressHex must give the address of the first non-loopback interface with a 6-byte
 * hardware address, read from /sys/class/net, and ComputeMachineId must give the upper-case hex
 * MD5 of that address text, the same on every call. Both tests skip when the host tools are
 * unavailable.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostTools.h"
#include "CBraskEncrypt.h"
#include "MachineId.h"
#include "PythonProbe.h"

namespace {

// The first adapter, in the kernel's order of interfaces, that is no loopback and has a 6-byte
// hardware address, as 12 upper-case digits; empty when there is none.
const char kFirstAdapter[] = R"(import socket
for index, name in socket.if_nameindex():
    base = "/sys/class/net/" + name + "/"
    try:
        flags = int(open(base + "flags").read(), 16)
        length = int(open(base + "addr_len").read())
        address = open(base + "address").read().strip()
    except OSError:
        continue
    if flags & 8 or length != 6:
        continue
    print(address.replace(":", "").upper())
    break
else:
    print("")
)";

// Keeps only the low byte of each code unit, which is enough for the ASCII hex digits compared
// here; it stops at the first zero unit.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

TEST(MachineId, AdapterAddressIsTheFirstAdaptersHardwareAddress) {
    SKIP_WITHOUT_HOST_TOOLS();
    // Room for 12 hex digits and a terminator; zero-filled so that an empty result reads as "".
    char16_t address[13] = {};
    EXPECT_TRUE(GetAdapterAddressHex(address));
    const std::string expected = pythonOutput(kFirstAdapter);
    EXPECT_EQ(narrow(address), expected);
    // A host without such an adapter gives empty text, which this expectation accepts.
    EXPECT_TRUE(expected.empty() || expected.size() == 12u);
}

TEST(MachineId, IdIsTheMd5OfTheAddressDigits) {
    SKIP_WITHOUT_HOST_TOOLS();
    char16_t address[13] = {};
    GetAdapterAddressHex(address);
    char16_t id[33], again[33], expected[33];
    ASSERT_TRUE(ComputeMachineId(id));
    ASSERT_TRUE(ComputeMachineId(again));
    // The expected id hashes exactly the digits GetAdapterAddressHex returned, so the check also
    // holds when the address is empty.
    CBraskEncrypt::Md5HexW(address, expected);
    EXPECT_EQ(std::u16string(id), std::u16string(expected));
    EXPECT_EQ(std::u16string(id), std::u16string(again));
    const std::string text = narrow(id);
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The address is plain hex digits, so it can be pasted into a Python bytes literal unchanged.
    EXPECT_EQ(text, pythonOutput("import hashlib; print(hashlib.md5(b\"" + narrow(address) +
                                 "\").hexdigest().upper())"));
}

} // namespace
