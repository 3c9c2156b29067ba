// Reading Config.txt and connecting to the server.
#include "client/net/ServerLink.h"
#include "shared/Protocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes each row's bytes to a file in the temporary folder and checks the address that
// ReadServerAddress makes of it. Here one call reads the line, takes off its frame and cuts it,
// and the result is a plain string with no port.
struct AddressCase {
    const char* name;
    std::string fileContent;
    std::string address;
};

class ReadServerAddressFrom : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ReadServerAddressFrom, TheFirstLineUpToFifteenCharacters) {
    const AddressCase& c = GetParam();
    // The row's name is part of the file name, so no two rows share a file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::string("config_") + c.name + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << c.fileContent;
    }
    std::string address = "unchanged";
    EXPECT_TRUE(ReadServerAddress(path.string().c_str(), address));
    EXPECT_EQ(address, c.address);
    // The checks above are non-fatal, so the file is removed even when one of them fails.
    std::filesystem::remove(path);
}

// The mark is taken off before the cut and does not count towards the fifteen: the 15 characters
// behind it come through whole. Two of its three bytes are no mark and stay.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadServerAddressFrom,
    ::testing::Values(AddressCase{"plain", "127.0.0.1\n", "127.0.0.1"},
                      AddressCase{"no_line_end", "10.0.0.2", "10.0.0.2"},
                      AddressCase{"windows_line_end", "192.168.1.20\r\n", "192.168.1.20"},
                      AddressCase{"further_lines", "10.1.1.1\n10.2.2.2\n", "10.1.1.1"},
                      AddressCase{"longest", "192.168.100.100\n", "192.168.100.100"},
                      AddressCase{"cut_after_fifteen", "192.168.100.1001\n", "192.168.100.100"},
                      AddressCase{"empty", "", ""}, AddressCase{"empty_line", "\n127.0.0.1\n", ""},
                      AddressCase{"byte_order_mark",
                                  "\xEF\xBB\xBF"
                                  "192.168.100.100\r\n",
                                  "192.168.100.100"},
                      AddressCase{"trailing_blanks", "10.1.1.1 \t \r\n", "10.1.1.1"},
                      AddressCase{"byte_order_mark_only", "\xEF\xBB\xBF", ""},
                      AddressCase{"short_file", "\xEF\xBB", "\xEF\xBB"}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return param.param.name; });

// Unlike an empty file, which succeeds with an empty address.
TEST(ReadServerAddress, AMissingFileIsAFailure) {
    std::string address;
    EXPECT_FALSE(ReadServerAddress("/nonexistent/dir/Config.txt", address));
}

} // namespace
