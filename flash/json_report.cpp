#include "json_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <cmath>

#include "report_text.h"

namespace nemora::flash {

namespace {

QString eventName(DeviceEvent::Kind kind) {
  switch (kind) {
    case DeviceEvent::Kind::Found:
      return QStringLiteral("found");
    case DeviceEvent::Kind::Start:
      return QStringLiteral("start");
    case DeviceEvent::Kind::Progress:
      return QStringLiteral("progress");
    case DeviceEvent::Kind::Verify:
      return QStringLiteral("verify");
    case DeviceEvent::Kind::VerifyProgress:
      return QStringLiteral("verifyProgress");
    case DeviceEvent::Kind::Done:
      break;
  }
  return QStringLiteral("done");
}

// A value as JSON writes it: taken out of an array of one, the smallest
// document that holds any value.
QString jsonText(const QJsonValue& value) {
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString member(const QString& key, const QJsonValue& value) {
  return jsonText(key) + u':' + jsonText(value);
}

}  // namespace

QByteArray jsonLine(const DeviceEvent& event) {
  // Written key by key: the keys come in the order the reader expects them,
  // port and event first.
  QStringList members{member(QStringLiteral("port"), event.port),
                      member(QStringLiteral("event"), eventName(event.kind))};
  if (event.kind == DeviceEvent::Kind::Progress ||
      event.kind == DeviceEvent::Kind::VerifyProgress) {
    members << member(QStringLiteral("progress"), event.progress);
  }
  if (event.kind == DeviceEvent::Kind::Done) {
    members << member(QStringLiteral("outcome"), event.outcome)
            << member(QStringLiteral("verified"), verifiedName(event.verified))
            << member(QStringLiteral("reason"), event.reason);
    if (event.returnCode) members << member(QStringLiteral("returnCode"), *event.returnCode);
    // Tenths, as the other reports and the record give them.
    members << member(QStringLiteral("seconds"), std::round(event.seconds * 10) / 10);
  }
  return (u'{' + members.join(u',') + QStringLiteral("}\n")).toUtf8();
}

void JsonReport::deviceEvent(const DeviceEvent& event) { writeOut(jsonLine(event)); }

void JsonReport::presentAtStart(const QStringList& ports) {
  writeErr(presentAtStartText(ports).toUtf8() + '\n');
}

void JsonReport::summary(const RunSummary& summary) {
  writeErr(summaryText(summary).toUtf8() + '\n');
}

}  // namespace nemora::flash
