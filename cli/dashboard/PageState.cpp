// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/PageState.h"

#include <cmath>

namespace brellix::cli::dashboard {
namespace {

// Turns the dashboard's state and a station's new records into the JSON that the page reads.
// PageStateJson gathers the claim, the clock, the stations and the board into one object, using
// QuestionJson for each open question; RecordsJson writes a batch as parallel columns. Nothing is
// kept between calls.
const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical:
      return "critical";
    case MessageIcon::Exclamation:
      return "exclamation";
    case MessageIcon::Information:
      return "information";
    case MessageIcon::Question:
      return "question";
    case MessageIcon::None:
      break;
  }
  return "none";
}

Json QuestionJson(const PageQuestion& q) {
  Json out = Json::MakeObject();
  out.Set("id", static_cast<long long>(q.id));
  out.Set("station", q.station);
  out.Set("kind", q.file ? "file" : "message");
  out.Set("title", q.title.empty() ? std::string("Brellix") : q.title);
  out.Set("text", q.text);
  // Every set of buttons other than YesNo is shown as a single OK.
  out.Set("buttons", q.buttons == MessageButtons::YesNo ? "yesno" : "ok");
  out.Set("icon", IconName(q.icon));
  out.Set("filter", q.filter);
  out.Set("must_exist", (q.flags & kFileMustExist) != 0);
  return out;
}

}  // namespace

Json PageStateJson(const ServerParts& parts, bool writer, double now) {
  Json state = Json::MakeObject();
  state.Set("role", writer ? "writer" : "viewer");
  state.Set("writer_held", parts.claim->Held(now));
  state.Set("origin", parts.clock->OriginText());
  Json stations = Json::MakeArray();
  for (const Station* station : parts.stations) stations.Push(station->Describe());
  state.Set("stations", stations);
  Json questions = Json::MakeArray();
  // Questions and Progress each return a copy made under the board's lock, so building the JSON
  // holds up no controller. The two copies are taken one after the other and may differ by a
  // moment.
  for (const PageQuestion& q : parts.board->Questions()) questions.Push(QuestionJson(q));
  state.Set("questions", questions);
  Json progress = Json::MakeArray();
  for (const auto& [station, p] : parts.board->Progress()) {
    Json item = Json::MakeObject();
    item.Set("station", station);
    item.Set("caption", p.caption);
    item.Set("label", p.label);
    item.Set("minimum", static_cast<double>(p.minimum));
    item.Set("maximum", static_cast<double>(p.maximum));
    item.Set("value", static_cast<double>(p.value));
    progress.Push(item);
  }
  state.Set("progress", progress);
  return state;
}

std::string RecordsJson(int station, const Station::Batch& batch) {
  Json out = Json::MakeObject();
  out.Set("station", station);
  out.Set("epoch", static_cast<long long>(batch.epoch));
  out.Set("first", static_cast<long long>(batch.first));
  // An unknown rate goes out as an empty Json value, which keeps it apart from a stalled stream's
  // rate of 0.
  out.Set("rate", batch.rate ? Json(*batch.rate) : Json());
  out.Set("total", static_cast<long long>(batch.total));
  Json times = Json::MakeArray();
  Json status = Json::MakeArray();
  Json axes = Json::MakeArray();
  for (const StampedSample& r : batch.records) {
    // Rounded to whole microseconds: 12.3456789 becomes 12.345679.
    times.Push(std::round(r.time * 1e6) / 1e6);
    status.Push(r.sample.status);
  }
  // One array for each axis, in the order of the records, so that values[axis][i] belongs to t[i]
  // and status[i]. Two records give six arrays of two numbers; an empty batch still gives six
  // arrays, all empty.
  for (int axis = 0; axis < 6; ++axis) {
    Json values = Json::MakeArray();
    for (const StampedSample& r : batch.records) values.Push(batch.units.Value(r.sample, axis));
    axes.Push(values);
  }
  out.Set("t", times);
  out.Set("status", status);
  out.Set("values", axes);
  return out.Dump();
}

}  // namespace brellix::cli::dashboard
