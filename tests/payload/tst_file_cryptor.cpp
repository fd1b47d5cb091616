// The .enc format and FileCryptor: key derivation, the counter, the padding
// checks and the file behaviour of decrypt.

#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "cryptor_error.h"
#include "file_cryptor.h"
#include "libcrypto.h"
#include "payload_test_support.h"

using nemora::FileCryptor;
using namespace payload_test;

namespace {

// The 64 hex digits give the 32 bytes that AES-256 takes. aesBlock passes a bare pointer to
// OpenSSL, which reads that many bytes without knowing the array's size, so a shorter key here
// would be read past its end.
const QByteArray kKey =
    QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
// One AES block long, because in counter mode the IV is itself the first counter block. Its last
// byte is ff, so the step to the second block already carries: ...feff becomes ...ff00.
const QByteArray kIV = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

// One AES-256 block in ECB mode, the test's own reference for the keystream.
QByteArray aesBlock(const QByteArray& key, const QByteArray& block) {
  // The deleter is part of the pointer's type, so the context is freed when the function returns.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  // An update may write up to the input length plus one block less a byte, here 16 + 15 = 31
  // bytes, so 32 are enough.
  QByteArray out(32, '\0');
  int length = 0;
  EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                     reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
  // With padding off, one whole block in gives one block out and leaves no remainder, which is why
  // no EVP_EncryptFinal_ex call follows.
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                    reinterpret_cast<const unsigned char*>(block.constData()), 16);
  // length is the count that was written, 16 for one block. Cutting off the spare half lets
  // callers compare the result with a 16-byte slice.
  out.truncate(length);
  return out;
}

// PKCS#7 padding worked out apart from FileCryptor. The pad is 1 to 16 bytes long and each of its
// bytes holds that length: "hello" gets eleven bytes of 11, 1000 bytes get eight bytes of 8. A
// length that is already a multiple of 16 gets a whole block of 16s, so that the last byte can be
// read as a pad length in every case.
QByteArray padded(const QByteArray& plain) {
  const int pad = 16 - plain.size() % 16;
  return plain + QByteArray(pad, static_cast<char>(pad));
}

}  // namespace

class TestFileCryptor : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init() before each test function and each data row, so each starts with an empty
  // directory of its own, and the assignment removes the one before. A _data function runs before
  // the init() of its rows: it can use cryptor(), which needs no directory, but must not rely on
  // path().
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void derivesKeyAndIVFromTheSettings();
  void derivesKeyAndIVOfSettingsOfTheRealForm_data();
  void derivesKeyAndIVOfSettingsOfTheRealForm();
  void buildSettingsGiveKeyAndIVOfTheRightSize();
  void encryptedPayloadOpensAgain_data();
  void encryptedPayloadOpensAgain();
  void counterIncrementsAsOneBigEndianNumber_data();
  void counterIncrementsAsOneBigEndianNumber();
  void matchesTheOpensslCommandLine();
  void rejectsMalformedPayloads_data();
  void rejectsMalformedPayloads();
  void resolvesPathsAgainstTheBaseDirectory_data();
  void resolvesPathsAgainstTheBaseDirectory();
  void unusableCipherLibraryIsNamed_data();
  void unusableCipherLibraryIsNamed();

  void fullPaddingBlockGivesAnEmptyFile();
  void longerExistingOutputHoldsExactlyThePlainText();
  void missingInputLeavesAnEmptyOutput();
  void rejectedInputLeavesTheOutputAlone_data();
  void rejectedInputLeavesTheOutputAlone();
  void rejectedInputStillCreatesAMissingOutput();
  void replacesASymbolicLinkWithoutFollowingIt();

 private:
  QString path(const QString& name) const { return dir_->filePath(name); }
  // Each call builds a new object from the same constants. Sealing with one and opening with
  // another shows that decryption needs nothing kept from the encryption. The last argument is the
  // base directory that resolvePath puts before relative names.
  FileCryptor cryptor() const { return FileCryptor(kIV, kKey, QStringLiteral("example")); }

  std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileCryptor::derivesKeyAndIVFromTheSettings() {
  // The published SHA-256 and SHA-1 digests of "abc": the parts are joined
  // in the order of the format (pass phrase then suffix, prefix then phrase).
  QCOMPARE(FileCryptor::deriveKey("ab", "c").toHex(),
           QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  // A SHA-1 digest has 20 bytes. The expected value is its first 16, the length of a counter
  // block.
  QCOMPARE(FileCryptor::deriveIV("a", "bc").toHex(),
           QByteArray("a9993e364706816aba3e25717850c26c"));
  // Both calls get the same three letters, joined once as "abc" and once as "cab", so the order of
  // the arguments must count.
  QVERIFY(FileCryptor::deriveKey("ab", "c") != FileCryptor::deriveKey("c", "ab"));
}

// Settings of the real form (32, 5 and 5 characters), with digests worked
// out apart from this code (Python's hashlib); a swapped argument or order
// gives another value.
void TestFileCryptor::derivesKeyAndIVOfSettingsOfTheRealForm_data() {
  // The first three columns are raw setting bytes, while "key" and "iv" hold hex text, because the
  // test compares them with toHex(). The key has 64 digits and the IV 32.
  QTest::addColumn<QByteArray>("passPhrase");
  QTest::addColumn<QByteArray>("keySuffix");
  QTest::addColumn<QByteArray>("ivPrefix");
  QTest::addColumn<QByteArray>("key");
  QTest::addColumn<QByteArray>("iv");
  QTest::newRow("punctuation") << QByteArray("Q7r!m2Zp#L9x@V4n%T1c^W8k&B3s*Y6d")
                               << QByteArray("k3Y#u") << QByteArray("iV_p9")
                               << QByteArray(
                                      "62213b7951cbcf330444d34234d7d5bd"
                                      "543d33018e3fb2d98125f826702c8533")
                               << QByteArray("624370c402dda7d3ecb5532d1fbdac40");
  QTest::newRow("letters and digits")
      << QByteArray("0123456789abcdefghijklmnopqrstuv") << QByteArray("ABCDE")
      << QByteArray("fghij")
      << QByteArray("6773fa2b209dd6c6e5e33ded670e6179a8ed851990507666476b1a9c2fdc005b")
      << QByteArray("63449904de93732c3e2ad7d35ff24059");
}

void TestFileCryptor::derivesKeyAndIVOfSettingsOfTheRealForm() {
  QFETCH(QByteArray, passPhrase);
  QFETCH(QByteArray, keySuffix);
  QFETCH(QByteArray, ivPrefix);
  // QTEST looks up the expected value in the column named by its second argument, so "key" and
  // "iv" need no QFETCH.
  QTEST(FileCryptor::deriveKey(passPhrase, keySuffix).toHex(), "key");
  QTEST(FileCryptor::deriveIV(ivPrefix, passPhrase).toHex(), "iv");
  // The two functions take the pass phrase at opposite ends, first for the key and second for the
  // IV. Swapped arguments must give another value, or a caller that mixes them up would go
  // unnoticed here.
  QVERIFY(FileCryptor::deriveKey(keySuffix, passPhrase) !=
          FileCryptor::deriveKey(passPhrase, keySuffix));
  QVERIFY(FileCryptor::deriveIV(passPhrase, ivPrefix) !=
          FileCryptor::deriveIV(ivPrefix, passPhrase));
}

// Checks what must hold whatever settings the build carries, so no expected digest has to be
// changed along with them.
void TestFileCryptor::buildSettingsGiveKeyAndIVOfTheRightSize() {
  const QByteArray key = FileCryptor::makeKey();
  const QByteArray iv = FileCryptor::makeIV();
  QCOMPARE(key.size(), 32);
  QCOMPARE(iv.size(), 16);
  // A payload sealed with one makeKey() result is opened later with another, so repeated calls
  // must agree.
  QCOMPARE(FileCryptor::makeKey(), key);
  // Equal bytes here would mean that the key and the IV were cut from the same digest.
  QVERIFY(key.left(16) != iv);
}

void TestFileCryptor::encryptedPayloadOpensAgain_data() {
  QTest::addColumn<int>("length");
  // The lengths lie around the block edge: 0 gives padding alone, 15 leaves room for one pad byte,
  // 16 needs a whole extra block and 17 spills into a second one. 4099 bytes fill 257 blocks, more
  // than one counter byte can tell apart, so a carry is bound to happen on the way.
  for (int length : {0, 1, 15, 16, 17, 4099}) {
    QTest::addRow("%d bytes", length) << length;
  }
}

void TestFileCryptor::encryptedPayloadOpensAgain() {
  QFETCH(int, length);
  const QByteArray plain = patternBytes(length, length);
  const QByteArray sealed = cryptor().encryptBytes(plain);
  // Padding adds at least one byte and rounds up to a whole block: 15 gives 16, 16 gives 32 and
  // 4099 gives 4112.
  QCOMPARE(sealed.size(), (length / 16 + 1) * 16);
  // decryptInPlace overwrites its argument and shortens it to the plain text, so it works on a
  // copy of the sealed bytes.
  QByteArray data = sealed;
  cryptor().decryptInPlace(data);
  QCOMPARE(data, plain);
}

void TestFileCryptor::counterIncrementsAsOneBigEndianNumber_data() {
  // Each row pairs a first counter block with the one that must follow it. The rows tell a full
  // 128-bit increment from one that stops early: a counter kept in the low 8 bytes would pass the
  // first two rows and fail the third, where the carry has to reach the upper half. The last row
  // fixes that overflow wraps round and is no error.
  QTest::addColumn<QByteArray>("iv");
  QTest::addColumn<QByteArray>("nextCounter");
  QTest::newRow("no carry") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                            << QByteArray::fromHex("000102030405060708090a0b0c0d0e10");
  QTest::newRow("carry over three bytes")
      << QByteArray::fromHex("00000000000000000000000001ffffff")
      << QByteArray::fromHex("00000000000000000000000002000000");
  QTest::newRow("carry over the 64-bit half")
      << QByteArray::fromHex("0000000000000000ffffffffffffffff")
      << QByteArray::fromHex("00000000000000010000000000000000");
  QTest::newRow("all ones wraps to zero")
      << QByteArray::fromHex("ffffffffffffffffffffffffffffffff")
      << QByteArray::fromHex("00000000000000000000000000000000");
}

void TestFileCryptor::counterIncrementsAsOneBigEndianNumber() {
  QFETCH(QByteArray, iv);
  QFETCH(QByteArray, nextCounter);
  // Zeros encrypt to the keystream itself: 16 zero bytes plus the full
  // padding block give the keystream of the first two counter blocks.
  const QByteArray sealed = FileCryptor(iv, kKey, QString()).encryptBytes(QByteArray(16, '\0'));
  // The first block is encrypted with the IV as it stands; the increment comes after it.
  QCOMPARE(sealed.left(16), aesBlock(kKey, iv));
  // Sixteen input bytes are a whole block, so the padding is a second block of sixteen 0x10 bytes.
  QByteArray padBlock(16, '\x10');
  const QByteArray secondKeystream = aesBlock(kKey, nextCounter);
  // Counter mode XORs the plain text with the keystream, so each expected byte is 0x10 ^ keystream
  // byte. XOR promotes its operands to int, hence the cast back to char.
  for (int i = 0; i < 16; ++i) padBlock[i] = static_cast<char>(padBlock[i] ^ secondKeystream[i]);
  QCOMPARE(sealed.mid(16), padBlock);
}

void TestFileCryptor::matchesTheOpensslCommandLine() {
  const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  if (openssl.isEmpty()) QSKIP("the openssl command is not installed");
  // A counter near the 32-bit boundary, so that a 32-bit-only counter would
  // differ from ours within the message.
  const QByteArray iv = QByteArray::fromHex("000102030405060708090a0bfffffffe");
  const FileCryptor ours(iv, kKey, QString());
  const QByteArray plain = patternBytes(1000, 7);
  // Shared by both directions, so that they cannot drift apart. -K takes the raw key in hex, which
  // keeps openssl from deriving one from a password. Counter mode is a stream mode in which
  // openssl neither adds nor strips padding, so the test handles the padding itself through
  // padded().
  const QStringList cipherArguments{
      QStringLiteral("-aes-256-ctr"),    QStringLiteral("-nopad"), QStringLiteral("-K"),
      QString::fromLatin1(kKey.toHex()), QStringLiteral("-iv"),    QString::fromLatin1(iv.toHex())};

  // Our payload, decrypted by openssl, is the padded plain text.
  QVERIFY(writeFile(path("ours.enc"), ours.encryptBytes(plain)));
  QProcess decrypt;
  decrypt.start(openssl, QStringList{QStringLiteral("enc"), QStringLiteral("-d")}
                             << cipherArguments
                             << QStringList{QStringLiteral("-in"), path("ours.enc")});
  // Returns false after 30 seconds, or if the program did not start, so the test fails instead of
  // hanging.
  QVERIFY(decrypt.waitForFinished(30000));
  QCOMPARE(decrypt.exitCode(), 0);
  QCOMPARE(decrypt.readAllStandardOutput(), padded(plain));

  // openssl's encryption of the padded text is a payload that we open.
  QVERIFY(writeFile(path("plain.padded"), padded(plain)));
  QProcess encrypt;
  encrypt.start(openssl, QStringList{QStringLiteral("enc"), QStringLiteral("-e")}
                             << cipherArguments
                             << QStringList{QStringLiteral("-in"), path("plain.padded")});
  QVERIFY(encrypt.waitForFinished(30000));
  QCOMPARE(encrypt.exitCode(), 0);
  QByteArray theirs = encrypt.readAllStandardOutput();
  // Strips the padding that padded() put on before openssl saw the text, so theirs shrinks from
  // 1008 to 1000 bytes.
  ours.decryptInPlace(theirs);
  QCOMPARE(theirs, plain);
}

void TestFileCryptor::rejectsMalformedPayloads_data() {
  QTest::addColumn<QByteArray>("plainBlocks");  // before encryption; empty row: no payload
  QTest::addColumn<int>("payloadLength");
  QTest::addColumn<QString>("message");
  const QByteArray good = padded("hello");
  QTest::newRow("empty") << QByteArray() << 0 << QStringLiteral("empty");
  // 32 plain bytes seal to 48; the cut leaves one byte more than a block.
  QTest::newRow("17 bytes") << QByteArray(32, '\x10') << 17
                            << QStringLiteral("not a multiple of 16");
  QTest::newRow("15 bytes") << good << 15 << QStringLiteral("not a multiple of 16");
  // Valid pad lengths run from 1 to 16. A 0 would strip nothing and pass the block off as unpadded
  // text.
  QTest::newRow("pad byte 0") << QByteArray(15, 'a') + QByteArray(1, '\0') << 16
                              << QStringLiteral("padding");
  // 17 is more than a block can need. The payload has 32 bytes, so a check of the pad length
  // against the data's length alone would not refuse it.
  QTest::newRow("pad byte 17") << QByteArray(31, 'a') + QByteArray(1, '\x11') << 32
                               << QStringLiteral("padding");
  // The block ends in 03 02 03: the last byte claims three pad bytes, but the middle one
  // disagrees. Code that read the last byte alone would accept it and return the 13 letters.
  QTest::newRow("pad bytes differ")
      << QByteArray(13, 'a') + QByteArray::fromHex("030203") << 16 << QStringLiteral("padding");
}

void TestFileCryptor::rejectsMalformedPayloads() {
  QFETCH(QByteArray, plainBlocks);
  QFETCH(int, payloadLength);
  QFETCH(QString, message);
  // Encrypt the raw blocks without adding padding, by stripping the full
  // padding block that encryptBytes adds to whole blocks.
  QByteArray data = cryptor().encryptBytes(plainBlocks).left(payloadLength);
  try {
    cryptor().decryptInPlace(data);
    QFAIL("the payload was accepted");
  } catch (const nemora::CryptorError& error) {
    // message is a fragment of the expected text, so the wording around it can change without
    // breaking the rows.
    QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
  }
}

void TestFileCryptor::resolvesPathsAgainstTheBaseDirectory_data() {
  QTest::addColumn<QString>("given");
  QTest::addColumn<QString>("resolved");
  QTest::newRow("absolute") << QStringLiteral("/tmp/x/avrdude.enc")
                            << QStringLiteral("/tmp/x/avrdude.enc");
  // The base directory and one native separator go in front, while the slashes inside the given
  // name stay as they are. On Windows the result therefore mixes both kinds.
  QTest::newRow("relative") << QStringLiteral("avrdude/avrdude.enc")
                            << QStringLiteral("example") + QDir::separator() +
                                   QStringLiteral("avrdude/avrdude.enc");
#ifdef Q_OS_WIN
  // Neither form begins with a forward slash, yet both are absolute and must come back without the
  // base directory.
  QTest::newRow("drive") << QStringLiteral("C:\\Temp\\a.enc") << QStringLiteral("C:\\Temp\\a.enc");
  QTest::newRow("share") << QStringLiteral("\\\\host\\share\\a.enc")
                         << QStringLiteral("\\\\host\\share\\a.enc");
#endif
}

void TestFileCryptor::resolvesPathsAgainstTheBaseDirectory() {
  QFETCH(QString, given);
  QFETCH(QString, resolved);
  QCOMPARE(cryptor().resolvePath(given), resolved);
}

void TestFileCryptor::fullPaddingBlockGivesAnEmptyFile() {
  const QByteArray sealed = cryptor().encryptBytes(QByteArray());
  // A payload of padding alone is valid and opens to zero bytes, unlike a payload of zero bytes,
  // which is refused as empty.
  QCOMPARE(sealed.size(), 16);
  QVERIFY(writeFile(path("in.enc"), sealed));
  const auto written = cryptor().decrypt(path("in.enc"), path("out"));
  QVERIFY(waitFor(written));
  // The failure is compared before result() is called, because result() would throw an exception
  // that the future holds.
  QCOMPARE(failureOf(written), QString());
  QCOMPARE(written.result(), path("out"));
  QVERIFY(QFile::exists(path("out")));
  QCOMPARE(QFileInfo(path("out")).size(), 0);
}

void TestFileCryptor::longerExistingOutputHoldsExactlyThePlainText() {
  const QByteArray plain = patternBytes(100);
  QVERIFY(writeFile(path("in.enc"), cryptor().encryptBytes(plain)));
  // The old file is 50 times as long as the plain text. Writing over it without shortening it
  // would leave 4900 bytes of 'x' behind the new content.
  QVERIFY(writeFile(path("out"), QByteArray(5000, 'x')));
  const auto written = cryptor().decrypt(path("in.enc"), path("out"));
  QVERIFY(waitFor(written));
  QCOMPARE(failureOf(written), QString());
  QCOMPARE(readFile(path("out")), plain);
}

void TestFileCryptor::missingInputLeavesAnEmptyOutput() {
  const auto written = cryptor().decrypt(path("missing.enc"), path("out"));
  QVERIFY(waitFor(written));
  QCOMPARE(failureOf(written), QStringLiteral("Input file not found."));
  // The output is created even though nothing was decrypted, so a caller must go by the future and
  // not by the file's existence.
  QVERIFY(QFile::exists(path("out")));
  QCOMPARE(QFileInfo(path("out")).size(), 0);
}

void TestFileCryptor::rejectedInputLeavesTheOutputAlone_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("message");
  // The plain text is a whole block of 'a', and left(16) drops the padding block behind it. The
  // last byte then reads as a pad length of 97, which is out of range.
  QByteArray badPadding = cryptor().encryptBytes(QByteArray(16, 'a')).left(16);
  QTest::newRow("wrong length") << cryptor().encryptBytes("abc").left(15)
                                << QStringLiteral("not a multiple of 16");
  QTest::newRow("empty") << QByteArray() << QStringLiteral("empty");
  QTest::newRow("bad padding") << badPadding << QStringLiteral("padding");
}

void TestFileCryptor::rejectedInputLeavesTheOutputAlone() {
  QFETCH(QByteArray, payload);
  QFETCH(QString, message);
  const QByteArray earlier("earlier plain text");
  QVERIFY(writeFile(path("in.enc"), payload));
  QVERIFY(writeFile(path("out"), earlier));
  const auto written = cryptor().decrypt(path("in.enc"), path("out"));
  QVERIFY(waitFor(written));
  const QString failure = failureOf(written);
  QVERIFY2(failure.contains(message), qPrintable(failure));
  // A payload that is refused must not cost the user the earlier output, so the payload has to be
  // checked before the old file is replaced.
  QCOMPARE(readFile(path("out")), earlier);
}

void TestFileCryptor::rejectedInputStillCreatesAMissingOutput() {
  // 17 bytes already fail the length check, so the content need not be encrypted.
  QVERIFY(writeFile(path("in.enc"), QByteArray(17, 'z')));
  const auto written = cryptor().decrypt(path("in.enc"), path("out"));
  QVERIFY(waitFor(written));
  QVERIFY(failureOf(written).contains(QStringLiteral("not a multiple of 16")));
  // The counterpart of rejectedInputLeavesTheOutputAlone: with no earlier output to keep, the
  // refusal leaves an empty file at its name.
  QVERIFY(QFile::exists(path("out")));
  QCOMPARE(QFileInfo(path("out")).size(), 0);
}

void TestFileCryptor::replacesASymbolicLinkWithoutFollowingIt() {
#ifdef Q_OS_WIN
  QSKIP("QFile::link makes a shortcut on Windows, not a symbolic link");
#endif
  QVERIFY(writeFile(path("in.enc"), cryptor().encryptBytes("secret plain text")));
  QVERIFY(writeFile(path("victim"), "victim's content"));
  // The output name is a link to victim, so opening it for writing would put the plain text into
  // victim. The checks at the end want all three: no link at the name, the plain text there, and
  // victim unchanged.
  QVERIFY(QFile::link(path("victim"), path("out")));
  const auto written = cryptor().decrypt(path("in.enc"), path("out"));
  QVERIFY(waitFor(written));
  QCOMPARE(failureOf(written), QString());
  QVERIFY(!QFileInfo(path("out")).isSymLink());
  QCOMPARE(readFile(path("out")), QByteArray("secret plain text"));
  QCOMPARE(readFile(path("victim")), QByteArray("victim's content"));
}

void TestFileCryptor::unusableCipherLibraryIsNamed_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing") << QStringLiteral("/nonexistent/libcrypto.so.3")
                           << QStringLiteral("could not be loaded");
  // A library that every Qt program has, without OpenSSL's functions.
  QTest::newRow("not libcrypto") << QStringLiteral("libz.so.1")
                                 << QStringLiteral("has no function EVP_CIPHER_CTX_new");
}

void TestFileCryptor::unusableCipherLibraryIsNamed() {
  QFETCH(QString, file);
  QFETCH(QString, reason);
  // The library is loaded and its functions are looked up in the constructor, so that is where
  // CryptorError must come from. QFAIL is reached when nothing was thrown.
  try {
    const nemora::libcrypto::Library library(file);
    QFAIL("the library was accepted");
  } catch (const nemora::CryptorError& error) {
    const QString message = QString::fromUtf8(error.what());
    // The file and the reason must both be in the message, since either alone would not tell a
    // user which library to look at and why.
    QVERIFY2(message.contains(file) && message.contains(reason), error.what());
  }
}

// Runs the tests under a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in this .cpp, which is why the generated .moc has to be included below it.
QTEST_GUILESS_MAIN(TestFileCryptor)
#include "tst_file_cryptor.moc"
