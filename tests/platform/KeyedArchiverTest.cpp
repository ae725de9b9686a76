// Keyed archives of a data root: the platform's layout, read back by us and by
// Python's plistlib, and refusal of anything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/KeyedArchiver.h"
#include "platform/Paths.h"
#include "support/Programs.h"
#include "support/TempDir.h"

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::Value;

namespace {

// Byte i holds i * 7 modulo 256. The first four bytes are therefore 00 07 0e 15, and the last is
// 431 * 7 = 3017 - 2816 = 201, which is the output the Python check expects.
Value::Data record432() {
  Value::Data data(432);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  return data;
}

// Builds the outer dictionary by hand so each test can break one key at a time. The archiver name
// defaults to the one the reader accepts.
Value archiveWith(const Value& top, const Value::Array& objects, const char* archiver = "NSKeyedArchiver") {
  return Value(Value::Dictionary{{"$archiver", archiver}, {"$version", 100000}, {"$top", top}, {"$objects", objects}});
}

// The return status of runShell is dropped. A failure shows instead as unexpected text, since
// callers append 2>&1 and so collect error output with normal output.
std::string runCommand(const std::string& command) {
  std::string out;
  testsupport::runShell(command, out);
  return out;
}

}  // namespace

TEST(KeyedArchiver, ArchiveHasThePlatformLayoutAndRoundTrips) {
  const Value::Data data = record432();
  Value::Data archive = KeyedArchiver::archivedDataWithRootObject(data);
  ASSERT_GE(archive.size(), 8u);
  // A binary property list begins with these eight bytes.
  EXPECT_EQ(std::string(archive.begin(), archive.begin() + 8), "bplist00");

  auto parsed = Value::fromPlistData(archive.data(), archive.size());
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["$archiver"].asString(), "NSKeyedArchiver");
  EXPECT_EQ((*parsed)["$version"].integerValue(), 100000);
  // The root is a UID pointing at index 1 of the objects, index 0 is "$null", and there are only
  // two objects, so the data is stored as a bare value with no class dictionary around it.
  EXPECT_EQ((*parsed)["$top"]["root"].type(), Value::Type::Uid);
  EXPECT_EQ((*parsed)["$top"]["root"].asUid(), 1u);
  EXPECT_EQ((*parsed)["$objects"][0].asString(), "$null");
  EXPECT_EQ((*parsed)["$objects"].size(), 2u);

  EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(archive), data);
  // Empty data round-trips to empty data, not to a failure.
  EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject({})), Value::Data{});
}

TEST(KeyedArchiver, PythonReadsTheFileAsAnArchiveOfTheData) {
  ASSERT_TRUE(testsupport::installed("python3"));
  testsupport::TempDir dir;
  const std::string path = dir.file("quorvin1Info");
  const std::string pyPath = dir.file("from-python");
  ASSERT_TRUE(KeyedArchiver::archiveRootObject(record432(), path));
  // Reads our archive, then writes one of its own in the same layout.
  const std::string script =
      "import plistlib,sys\n"
      "a=plistlib.load(open(sys.argv[1],'rb'))\n"
      "assert a['$archiver']=='NSKeyedArchiver' and a['$version']==100000\n"
      "r=a['$top']['root']\n"
      "assert isinstance(r,plistlib.UID) and r.data==1\n"
      "d=a['$objects'][r.data]\n"
      "assert a['$objects'][0]=='$null' and isinstance(d,bytes)\n"
      "print(len(d), d[:4].hex(), d[-1])\n"
      "b={'$archiver':'NSKeyedArchiver','$version':100000,'$top':{'root':plistlib.UID(1)},"
      "'$objects':['$null',bytes(range(10))]}\n"
      "plistlib.dump(b,open(sys.argv[2],'wb'),fmt=plistlib.FMT_BINARY)\n";
  // The script gets our archive's path and the path to write its own archive to.
  std::string out = runCommand("python3 " + dir.write("check.py", script) + " " + path + " " + pyPath + " 2>&1");
  // Length, first four bytes and last byte, as worked out for record432.
  EXPECT_EQ(out, "432 00070e15 201\n");

  // And the archive Python wrote reads back here.
  auto data = KeyedUnarchiver::unarchiveObjectWithFile(pyPath);
  // The 10 bytes are range(10) as written by the script.
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), 10u);
}

TEST(KeyedArchiver, XmlArchivesWithCfUidDictionariesAndMutableDataAreRead) {
  const Value::Data data{9, 8, 7};
  // A dictionary holding CF$UID stands where a UID would be, the form XML property lists use
  // because XML has no UID type. The reader must accept it in both the XML and the binary
  // encoding.
  Value cfUid = archiveWith(Value::Dictionary{{"root", Value::Dictionary{{"CF$UID", 1}}}}, {"$null", data});
  std::string xml = cfUid.toXML();
  EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(xml.data(), xml.size()), data);
  // The same dictionaries in the binary form, as a conversion from XML leaves them.
  EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(cfUid.toBinary()), data);

  // Here the root points at a dictionary whose $class UID leads to a class description naming
  // NSMutableData. The reader must follow it and return the NS.data bytes.
  Value mutableData = archiveWith(
      Value::Dictionary{{"root", Value::Uid{1}}},
      {"$null", Value::Dictionary{{"NS.data", data}, {"$class", Value::Uid{2}}},
       Value::Dictionary{{"$classname", "NSMutableData"}, {"$classes", Value::Array{"NSMutableData", "NSData"}}}});
  EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(mutableData.toBinary()), data);
}

TEST(KeyedArchiver, MalformedArchivesAreRefused) {
  const Value::Data data{1, 2, 3};
  const Value::Dictionary top{{"root", Value::Uid{1}}};
  struct Case {
    const char* what;
    Value::Data bytes;
  };
  const Value::Data good = KeyedArchiver::archivedDataWithRootObject(data);
  // Each case differs from a good archive in one respect. The two objects occupy indices 0 and 1,
  // so root UID 2 is out of range and UID 0 points at "$null". The last case names a class other
  // than the data classes.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"garbage", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}},
      {"truncated", Value::Data(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"not a dictionary", Value(Value::Array{data}).toBinary()},
      {"wrong archiver", archiveWith(top, {"$null", data}, "SomethingElse").toBinary()},
      {"no objects", Value(Value::Dictionary{{"$archiver", "NSKeyedArchiver"}, {"$top", top}}).toBinary()},
      {"no root", archiveWith(Value::Dictionary{}, {"$null", data}).toBinary()},
      {"root is not a UID", archiveWith(Value::Dictionary{{"root", 1}}, {"$null", data}).toBinary()},
      {"root out of range", archiveWith(Value::Dictionary{{"root", Value::Uid{2}}}, {"$null", data}).toBinary()},
      {"root is $null", archiveWith(Value::Dictionary{{"root", Value::Uid{0}}}, {"$null", data}).toBinary()},
      {"root is a string", archiveWith(top, {"$null", "text"}).toBinary()},
      {"root of another class",
       archiveWith(top, {"$null", Value::Dictionary{{"NS.data", data}, {"$class", Value::Uid{2}}},
                         Value::Dictionary{{"$classname", "NSString"}}})
           .toBinary()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.bytes)) << c.what;
  }
}

TEST(KeyedArchiver, FileVariantsWriteAtomicallyAndMissingFilesGiveNothing) {
  testsupport::TempDir dir;
  const std::string path = dir.file("game");
  ASSERT_TRUE(KeyedArchiver::archiveRootObject(record432(), path));
  // The second write stops before its rename, so it must report failure and leave the earlier file
  // whole, as the next line checks.
  platform::setAtomicWriteFaultForTesting(platform::AtomicWriteFault::StopBeforeRename);
  EXPECT_FALSE(KeyedArchiver::archiveRootObject(Value::Data(431), path));
  EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(path), record432());
  EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(dir.file("missing")));
  EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(dir.write("junk", "junk")));
  // A path whose folder does not exist is refused rather than created.
  EXPECT_FALSE(KeyedArchiver::archiveRootObject(record432(), dir.file("no/folder/game")));
}
