// Windows only (built by tests/windows/cross): which folders of the working
// directory are refused, decided from the folder's attributes, its drive's
// flags, its owner and its access list, each row made up here. Wine neither
// keeps nor enforces access lists, so no real folder could show these cases.
#include <windows.h>
// After windows.h.
#include <sddl.h>

#include <QTest>
#include <memory>
#include <optional>

#include "folder_checks_win32.h"
#include "process_account_win32.h"

using Reason = nemora::UnsafeDirectoryError::Reason;
using Refusal = std::optional<Reason>;

Q_DECLARE_METATYPE(Refusal)

namespace {

// The user of the rows, and another one.
const QString kUser = QStringLiteral("S-1-5-21-1004336348-1177238915-682003330-1001");
const QString kOther = QStringLiteral("S-1-5-21-1004336348-1177238915-682003330-1002");

// An NTFS drive keeps access rights; FAT and exFAT drives do not.
constexpr DWORD kNtfs = FILE_PERSISTENT_ACLS | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
constexpr DWORD kFat = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

nemora::ProcessAccount accountOf(const QString& user, bool elevated) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(reinterpret_cast<const wchar_t*>(user.utf16()), &sid)) return {};
  const std::unique_ptr<void, LocalFreer> owned(sid);
  const BYTE* first = static_cast<const BYTE*>(sid);
  return {{first, first + GetLengthSid(sid)}, elevated};
}

}  // namespace

class TestFolderChecks : public QObject {
  Q_OBJECT

 private slots:
  void refusal_data();
  void refusal();
};

void TestFolderChecks::refusal_data() {
  QTest::addColumn<DWORD>("attributes");
  QTest::addColumn<DWORD>("volumeFlags");
  // The owner and the access list in the system's SDDL; <user> and <other>
  // stand for the two users' SIDs.
  QTest::addColumn<QString>("descriptor");
  QTest::addColumn<bool>("elevated");
  QTest::addColumn<Refusal>("refusal");

  const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
  const QString ours = QStringLiteral("O:<user>D:P(A;OICI;FA;;;<user>)(A;OICI;FA;;;SY)");
  const Refusal accepted;

  QTest::newRow("made by us") << folder << kNtfs << ours << false << accepted;
  QTest::newRow("made by us elevated")
      << folder << kNtfs << QStringLiteral("O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)") << true
      << accepted;
  // What a folder inherits in %TEMP%: the user, SYSTEM and Administrators.
  QTest::newRow("made by an earlier version")
      << folder << kNtfs
      << QStringLiteral("O:<user>D:AI(A;OICIID;FA;;;<user>)(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)")
      << false << accepted;
  QTest::newRow("readable by everyone")
      << folder << kNtfs << ours + QStringLiteral("(A;OICI;0x1200a9;;;WD)") << false << accepted;
  QTest::newRow("write denied to everyone")
      << folder << kNtfs << ours + QStringLiteral("(D;OICI;FA;;;WD)") << false << accepted;
  // Whoever creates an entry here may write there already.
  QTest::newRow("creator owner of new entries")
      << folder << kNtfs << ours + QStringLiteral("(A;OICIIO;GA;;;CO)") << false << accepted;

  QTest::newRow("junction")
      << DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) << kNtfs << ours << false
      << Refusal(Reason::SymbolicLink);
  QTest::newRow("link to a file")
      << DWORD(FILE_ATTRIBUTE_REPARSE_POINT) << kNtfs << ours << false
      << Refusal(Reason::SymbolicLink);
  QTest::newRow("a file") << DWORD(FILE_ATTRIBUTE_ARCHIVE) << kNtfs << ours << false
                          << Refusal(Reason::NotADirectory);
  QTest::newRow("on a FAT drive")
      << folder << kFat << ours << false << Refusal(Reason::NoAccessRights);

  QTest::newRow("owned by another user")
      << folder << kNtfs << QStringLiteral("O:<other>D:P(A;OICI;FA;;;<user>)(A;OICI;FA;;;SY)")
      << false << Refusal(Reason::OtherOwner);
  QTest::newRow("owned by SYSTEM")
      << folder << kNtfs << QStringLiteral("O:SYD:P(A;OICI;FA;;;<user>)(A;OICI;FA;;;SY)") << false
      << Refusal(Reason::OtherOwner);
  // Only an elevated process makes its folders as the Administrators' own.
  QTest::newRow("owned by Administrators, not elevated")
      << folder << kNtfs << QStringLiteral("O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)") << false
      << Refusal(Reason::OtherOwner);

  QTest::newRow("everyone may change it")
      << folder << kNtfs << ours + QStringLiteral("(A;OICI;0x1301bf;;;WD)") << false
      << Refusal(Reason::WritableByOthers);
  QTest::newRow("users may add files")
      << folder << kNtfs << ours + QStringLiteral("(A;;0x2;;;BU)") << false
      << Refusal(Reason::WritableByOthers);
  QTest::newRow("another user may delete entries")
      << folder << kNtfs << ours + QStringLiteral("(A;;0x40;;;<other>)") << false
      << Refusal(Reason::WritableByOthers);
  QTest::newRow("another user may change the access list")
      << folder << kNtfs << ours + QStringLiteral("(A;;WD;;;<other>)") << false
      << Refusal(Reason::WritableByOthers);
  // Not the folder's right, but that of every file written into it.
  QTest::newRow("new files writable by authenticated users")
      << folder << kNtfs << ours + QStringLiteral("(A;OICIIO;GA;;;AU)") << false
      << Refusal(Reason::WritableByOthers);
  // As GetSecurityInfo gives a descriptor without an access list, or with
  // a null one: everyone may do anything.
  QTest::newRow("no access list at all")
      << folder << kNtfs << QStringLiteral("O:<user>") << false
      << Refusal(Reason::WritableByOthers);
}

void TestFolderChecks::refusal() {
  QFETCH(DWORD, attributes);
  QFETCH(DWORD, volumeFlags);
  QFETCH(QString, descriptor);
  QFETCH(bool, elevated);
  QFETCH(Refusal, refusal);

  const nemora::ProcessAccount account = accountOf(kUser, elevated);
  QVERIFY(!account.user.empty());
  const QString sddl = QString(descriptor)
                           .replace(QStringLiteral("<user>"), kUser)
                           .replace(QStringLiteral("<other>"), kOther);
  PSECURITY_DESCRIPTOR made = nullptr;
  QVERIFY2(ConvertStringSecurityDescriptorToSecurityDescriptorW(
               reinterpret_cast<const wchar_t*>(sddl.utf16()), SDDL_REVISION_1, &made, nullptr),
           qPrintable(sddl));
  const std::unique_ptr<void, LocalFreer> owned(made);

  nemora::FolderFacts facts;
  facts.attributes = attributes;
  facts.volumeFlags = volumeFlags;
  BOOL defaulted = FALSE;
  QVERIFY(GetSecurityDescriptorOwner(made, &facts.owner, &defaulted));
  BOOL present = FALSE;
  QVERIFY(GetSecurityDescriptorDacl(made, &present, &facts.dacl, &defaulted));
  if (!present) facts.dacl = nullptr;

  QCOMPARE(nemora::folderRefusal(facts, account), refusal);
}

QTEST_GUILESS_MAIN(TestFolderChecks)
#include "tst_folder_checks.moc"
