// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The page of brellix dashboard: the controllers' records arrive as server-sent events and are
// kept in fixed-size rings per controller; the plots are redrawn at the browser's frame rate
// from the newest seconds of those rings. The session is a cookie the browser keeps and sends
// by itself; requests that change a controller carry this tab's writer key in a header.
(function () {
  'use strict';

  const AXES = ['FX', 'FY', 'FZ', 'TX', 'TY', 'TZ'];
  const COLOURS = ['#d62728', '#2ca02c', '#1f77b4', '#ff7f0e', '#9467bd', '#17becf'];
  const RING_RECORDS = 65536; // records kept per controller: 60 s up to 1000 records/s
  const OLD_AFTER_MS = 10000; // the last request's line fades after this
  const WARN_LOAD = 80; // percent of the rated load shown in the warning colour
  const OVER_LOAD = 100;

  // The server's word on a link that opened nothing (spent already, or not one of its own);
  // the address bar keeps no query.
  const query = new URLSearchParams(location.search);
  const link = query.get('link');
  if (query.toString()) history.replaceState(null, '', location.pathname);

  let writerKey = '';
  let role = 'viewer';
  let writerHeld = false;
  let originSeconds = 0; // the wall-clock time of host time 0, in Unix seconds
  let events = null;
  let shownQuestion = 0;
  let sessionMissing = false;
  const stations = [];

  const $ = (id) => document.getElementById(id);

  // A ring of the last records of one controller: host times and FX..TZ, plus the arrays the
  // plot is given, all allocated once.
  class Series {
    constructor(capacity) {
      this.capacity = capacity;
      this.t = new Float64Array(capacity);
      this.v = AXES.map(() => new Float64Array(capacity));
      this.view = [new Float64Array(capacity)].concat(AXES.map(() => new Float64Array(capacity)));
      this.clear();
      this.epoch = 0;
    }
    clear() {
      this.start = 0;
      this.count = 0;
      this.lastStatus = null;
    }
    push(t, values) {
      const at = (this.start + this.count) % this.capacity;
      this.t[at] = t;
      for (let a = 0; a < AXES.length; a++) this.v[a][at] = values[a] === null ? NaN : values[a];
      if (this.count < this.capacity) this.count++;
      else this.start = (this.start + 1) % this.capacity;
    }
    newest() {
      return (this.start + this.count - 1) % this.capacity;
    }
    // How many of the newest records arrived within `seconds` of the newest one.
    countWithin(seconds) {
      if (this.count === 0) return 0;
      const at = (k) => this.t[(this.start + k) % this.capacity];
      const from = at(this.count - 1) - seconds;
      let lo = 0;
      let hi = this.count - 1; // the first record at or after `from` lies in lo..hi
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (at(mid) >= from) hi = mid;
        else lo = mid + 1;
      }
      return this.count - lo;
    }
    // The records of the last `seconds` in order, as the plot's arrays [x, FX..TZ]. More than
    // `maxPoints` of them are drawn as the lowest and highest value of each axis in each slice
    // of time, in the order they came: a plot a few pixels per slice wide shows the same, and a
    // spike is never dropped.
    window(seconds, maxPoints) {
      const n = this.countWithin(seconds);
      if (n === 0) return null;
      const base = this.start + this.count - n;
      const index = (k) => (base + k) % this.capacity;
      const x = this.view[0];
      if (n <= maxPoints) {
        for (let k = 0; k < n; k++) {
          const at = index(k);
          x[k] = originSeconds + this.t[at];
          for (let a = 0; a < AXES.length; a++) this.view[a + 1][k] = this.v[a][at];
        }
        return this.view.map((column) => column.subarray(0, n));
      }
      const slices = Math.max(1, Math.floor(maxPoints / 2));
      let out = 0;
      for (let s = 0; s < slices; s++) {
        const k0 = Math.floor((s * n) / slices);
        const k1 = Math.floor(((s + 1) * n) / slices);
        if (k1 <= k0) continue;
        x[out] = originSeconds + this.t[index(k0)];
        x[out + 1] = originSeconds + this.t[index(k1 - 1)];
        for (let a = 0; a < AXES.length; a++) {
          const v = this.v[a];
          let low = Infinity, high = -Infinity, lowAt = 0, highAt = 0;
          for (let k = k0; k < k1; k++) {
            const value = v[index(k)];
            if (value < low) { low = value; lowAt = k; }
            if (value > high) { high = value; highAt = k; }
          }
          this.view[a + 1][out] = lowAt <= highAt ? low : high;
          this.view[a + 1][out + 1] = lowAt <= highAt ? high : low;
        }
        out += 2;
      }
      return this.view.map((column) => column.subarray(0, out));
    }
    // FX..TZ of the newest record.
    newestValues() {
      const at = this.newest();
      return this.v.map((column) => column[at]);
    }
  }

  function headers() {
    return writerKey ? { 'X-Brellix-Writer': writerKey } : {};
  }

  async function answerOf(response) {
    try {
      return await response.json();
    } catch (e) {
      return {};
    }
  }

  async function post(path) {
    const response = await fetch(path, { method: 'POST', headers: headers() });
    const body = await answerOf(response);
    if (!response.ok) throw new Error(body.error || ('HTTP ' + response.status));
    return body;
  }

  function showNoSession(why) {
    sessionMissing = true;
    const banner = $('no-session');
    if (link === 'used') {
      banner.textContent = 'This link has been used already: each link that brellix dashboard ' +
        'prints opens the page once, in one browser. Press Enter in the terminal where brellix ' +
        'dashboard runs for a new link, and open that.';
    } else if (link === 'wrong') {
      banner.textContent = 'This link is not one that the running brellix dashboard made (it may ' +
        'be from an earlier run): open the URL it printed, or press Enter in its terminal for a ' +
        'new one.';
    } else {
      banner.textContent = 'This page needs the URL that brellix dashboard printed: ' + why;
    }
    banner.hidden = false;
    setConnection('no session', 'problem');
  }

  async function claim() {
    let response;
    try {
      response = await fetch('/api/claim', { method: 'POST' });
    } catch (e) {
      setConnection('unreachable', 'problem');
      setTimeout(claim, 2000);
      return;
    }
    const body = await answerOf(response);
    if (response.status === 403) {
      showNoSession(body.error || 'no session');
      return;
    }
    writerKey = response.ok && body.role === 'writer' ? body.writer : '';
    connect();
  }

  function connect() {
    if (events) events.close();
    events = new EventSource('/api/events' + (writerKey ? '?writer=' + encodeURIComponent(writerKey) : ''));
    events.onopen = () => setConnection('live', 'ok');
    events.onerror = () => {
      setConnection('reconnecting', 'problem');
      // Refused outright (the dashboard restarted, say): ask again who this tab is.
      if (events.readyState === EventSource.CLOSED) setTimeout(claim, 2000);
    };
    events.addEventListener('state', (e) => showState(JSON.parse(e.data)));
    events.addEventListener('records', (e) => takeRecords(JSON.parse(e.data)));
  }

  function setConnection(text, kind) {
    const badge = $('connection');
    badge.textContent = text;
    badge.className = 'badge ' + kind;
  }

  function number(value, digits) {
    if (value === null || value === undefined || !isFinite(value)) return '-';
    return Number(value).toFixed(digits);
  }

  // Enough decimals to show one count in the unit, as the terminal's watch does.
  function decimalsFor(countsPerUnit) {
    if (!(countsPerUnit > 1)) return 0;
    return Math.min(6, Math.ceil(Math.log10(countsPerUnit)));
  }

  function unitOf(station, axis) {
    const u = station.units || {};
    if (u.units !== 'cal') return 'counts';
    return axis < 3 ? u.force_units : u.torque_units;
  }

  function decimalsOf(station, axis) {
    const u = station.units || {};
    return u.units === 'cal' ? decimalsFor(axis < 3 ? u.counts_per_force : u.counts_per_torque) : 0;
  }

  function bytesText(n) {
    if (n >= 1048576) return (n / 1048576).toFixed(1) + ' MiB';
    if (n >= 1024) return (n / 1024).toFixed(1) + ' KiB';
    return n + ' bytes';
  }

  function wallTime(hostSeconds) {
    return new Date((originSeconds + hostSeconds) * 1000);
  }

  function makeStation(index) {
    const node = $('station-template').content.firstElementChild.cloneNode(true);
    node.dataset.station = String(index);
    $('stations').appendChild(node);
    const station = {
      index,
      node,
      series: new Series(RING_RECORDS),
      plot: null,
      dirty: false,
      units: null,
      info: null,
      epoch: 0,
      rate: 0,
      total: 0,
      plotted: null,
      received: 0,
      progressSeen: [],
      span: 10,
      shown: [true, true, true, true, true, true],
      scale: { force: { fixed: false, reach: 10 }, torque: { fixed: false, reach: 1 } },
      frozen: false,
      operationAt: 0,
      el: (selector) => node.querySelector(selector),
    };
    node.querySelectorAll('[data-action]').forEach((button) => {
      button.addEventListener('click', () => act(station, button.dataset.action));
    });
    node.querySelectorAll('[data-transfer]').forEach((button) => {
      button.addEventListener('click', () => startTransfer(station, button.dataset.transfer));
    });
    node.querySelectorAll('[data-setting]').forEach((input) => {
      input.addEventListener('change', () => setSetting(station, input.dataset.setting, input.value));
    });
    node.querySelectorAll('[data-series]').forEach((box) => {
      box.addEventListener('change', () => {
        const i = Number(box.dataset.series);
        station.shown[i - 1] = box.checked;
        if (station.plot) station.plot.setSeries(i, { show: box.checked });
        station.dirty = true;
      });
    });
    station.el('.span').addEventListener('change', (e) => {
      station.span = Number(e.target.value);
      station.dirty = true;
    });
    ['force', 'torque'].forEach((kind) => {
      const mode = station.el('.' + kind + '-scale');
      const reach = station.el('.' + kind + '-range');
      const update = () => {
        station.scale[kind].fixed = mode.value === 'fixed';
        station.scale[kind].reach = Math.abs(Number(reach.value)) || 1;
        reach.disabled = !station.scale[kind].fixed;
        station.dirty = true;
        if (station.plot && station.frozen) station.plot.redraw(true, true);
      };
      mode.addEventListener('change', update);
      reach.addEventListener('change', update);
    });
    station.el('.freeze').addEventListener('click', (e) => {
      station.frozen = !station.frozen;
      e.target.setAttribute('aria-pressed', String(station.frozen));
      e.target.textContent = station.frozen ? 'Frozen: go on' : 'Freeze';
      station.dirty = true;
    });
    station.el('.csv').addEventListener('click', () => downloadCsv(station));
    station.el('.record-start').addEventListener('click', () => {
      act(station, 'record?format=' + encodeURIComponent(station.el('.record-format').value));
    });
    // The plot follows its box, which follows the card and the window.
    if (window.ResizeObserver) {
      new ResizeObserver(() => resizePlot(station)).observe(station.el('.plot'));
    }
    return station;
  }

  function plotHeight() {
    return window.innerWidth < 480 ? 200 : 260;
  }

  function resizePlot(station) {
    if (!station.plot) return;
    const width = Math.max(160, station.el('.plot').clientWidth);
    const height = plotHeight();
    if (width !== station.plot.width || height !== station.plot.height) {
      station.plot.setSize({ width, height });
    }
  }

  // Both scales keep zero in the middle, so the two axes share their zero line: a biased
  // sensor reads on it, whichever unit an axis is in. A fixed scale stays where it was set.
  function rangeOf(station, kind) {
    return (u, min, max) => {
      const scale = station.scale[kind];
      if (scale.fixed) return [-scale.reach, scale.reach];
      const reach = Math.max(Math.abs(min), Math.abs(max));
      const edge = reach > 0 && isFinite(reach) ? reach * 1.15 : 1;
      return [-edge, edge];
    };
  }

  function makePlot(station) {
    const series = [{}];
    AXES.forEach((axis, a) => {
      const force = a < 3;
      series.push({
        label: axis + ' (' + unitOf(station, a) + ')',
        scale: force ? 'force' : 'torque',
        stroke: COLOURS[a],
        width: 1.5,
        dash: force ? undefined : [6, 3],
        show: station.shown[a],
      });
    });
    AXES.forEach((axis, a) => {
      station.node.querySelector('.latest [data-axis="' + a + '"] .name').textContent =
        axis + ' (' + unitOf(station, a) + ')';
    });
    const options = {
      width: Math.max(160, station.el('.plot').clientWidth),
      height: plotHeight(),
      scales: {
        x: { time: true },
        force: { range: rangeOf(station, 'force') },
        torque: { range: rangeOf(station, 'torque') },
      },
      series,
      axes: [
        {},
        { scale: 'force', label: 'force (' + unitOf(station, 0) + ')' },
        { scale: 'torque', side: 1, label: 'torque (' + unitOf(station, 3) + ')', grid: { show: false } },
      ],
      // The values are read out below the plot: under the cursor, or the latest ones.
      legend: { show: false },
      cursor: { drag: { x: false, y: false } },
      hooks: { setCursor: [() => showReadout(station)] },
    };
    if (station.plot) station.plot.destroy();
    station.el('.plot').textContent = '';
    station.plot = new uPlot(options, [[], [], [], [], [], [], []], station.el('.plot'));
  }

  // The values under the cursor while it is on the plot, else the latest ones.
  function showReadout(station) {
    const line = station.el('.readout');
    const plot = station.plot;
    const idx = plot ? plot.cursor.idx : null;
    let time = null;
    let values = null;
    let where = 'latest';
    if (plot && idx !== null && idx !== undefined && plot.data[0] && idx < plot.data[0].length) {
      time = plot.data[0][idx];
      values = AXES.map((_, a) => plot.data[a + 1][idx]);
      where = 'at cursor';
    } else if (station.series.count > 0) {
      time = originSeconds + station.series.t[station.series.newest()];
      values = station.series.newestValues();
    }
    if (values === null) {
      line.textContent = '';
      return;
    }
    const stamp = new Date(time * 1000).toLocaleTimeString([], { hour12: false }) + '.' +
      String(Math.floor((time * 1000) % 1000)).padStart(3, '0');
    const parts = AXES.map((axis, a) => station.shown[a] ?
      axis + ' ' + number(values[a], decimalsOf(station, a)) : null).filter((p) => p);
    line.textContent = where + ' ' + stamp + ': ' + parts.join('  ');
    line.dataset.where = where;
  }

  function unitKey(units) {
    return JSON.stringify(units || {});
  }

  function showState(state) {
    role = state.role;
    writerHeld = state.writer_held;
    if (role !== 'writer') writerKey = ''; // never had the claim, or lost it
    originSeconds = Date.parse(state.origin) / 1000;
    $('origin').textContent = 'time 0 = ' + state.origin;
    const badge = $('role');
    badge.textContent = role === 'writer' ? 'in control' : 'viewing';
    badge.className = 'badge ' + (role === 'writer' ? 'ok' : 'quiet');
    $('claim').hidden = role === 'writer' || writerHeld;
    const writer = role === 'writer';
    const anyRecording = state.stations.some((s) => s.recording && s.recording.state === 'recording');
    $('record-all-start').disabled = !writer;
    $('record-all-stop').disabled = !writer || !anyRecording;

    state.stations.forEach((s) => {
      while (stations.length <= s.index) stations.push(makeStation(stations.length));
      showStation(stations[s.index], s);
    });
    document.querySelectorAll('.station .progress').forEach((p) => { p.hidden = true; });
    state.progress.forEach((p) => showProgress(stations[p.station], p));
    showQuestion(state.questions);
  }

  function showInfo(station, s) {
    const el = station.el;
    const info = s.info;
    station.info = info;
    if (info && info.firmware_version > 0) {
      el('.firmware').textContent = info.firmware || String(info.firmware_version);
      el('.frame').textContent = info.active_frame + (info.frame_name ? ' (' + info.frame_name + ')' : '');
      const t = info.transform;
      el('.transform').textContent = t ?
        t.slice(0, 3).map((v) => number(v, 3)).join(', ') + ' ' + info.distance_units + '; ' +
        t.slice(3).map((v) => number(v, 1)).join(', ') + ' degrees' : '-';
      el('.serial').textContent = info.serial_number || '-';
      el('.counts').textContent = info.counts_per_force + ' /' + info.force_units + ', ' +
        info.counts_per_torque + ' /' + info.torque_units;
      el('.rated').textContent = info.max_force + ' ' + info.force_units + ', ' +
        info.max_torque + ' ' + info.torque_units;
    } else {
      ['.firmware', '.frame', '.transform', '.serial', '.counts', '.rated'].forEach((c) => {
        el(c).textContent = info && info.firmware ? '-' : 'unknown';
      });
      if (info && info.firmware) el('.firmware').textContent = info.firmware;
    }
  }

  function showSettings(station, s) {
    const settings = s.settings || {};
    station.node.querySelectorAll('[data-setting]').forEach((input) => {
      const value = settings[input.dataset.setting];
      // What the person is typing stays until they are done with it.
      if (document.activeElement === input) return;
      input.value = value === null || value === undefined ? '' : String(value);
    });
    const peaks = s.peaks;
    const table = station.el('.peaks');
    table.hidden = !(peaks && peaks.min);
    if (peaks && peaks.min) {
      const unitsOf = peaks.units || {};
      const digits = (a) => unitsOf.units === 'cal' ?
        decimalsFor(a < 3 ? unitsOf.counts_per_force : unitsOf.counts_per_torque) : 0;
      table.querySelectorAll('.max td').forEach((td, a) => { td.textContent = number(peaks.max[a], digits(a)); });
      table.querySelectorAll('.min td').forEach((td, a) => { td.textContent = number(peaks.min[a], digits(a)); });
    }
  }

  function showRecording(station, s) {
    const rec = s.recording;
    const line = station.el('.record-info');
    station.recording = rec;
    if (!rec) {
      line.textContent = '';
      line.className = 'record-info quiet';
      return;
    }
    const name = rec.file.split('/').pop();
    const what = name + ' (' + bytesText(rec.bytes) + ', ' + rec.records + ' records' +
      (rec.lost ? ', ' + rec.lost + ' lost' : '') + (rec.files.length > 1 ? ', file ' + rec.files.length : '') + ')';
    line.title = rec.file;
    line.dataset.state = rec.state;
    if (rec.state === 'recording') {
      line.textContent = 'Recording to ' + what;
      line.className = 'record-info on';
    } else if (rec.state === 'failed') {
      line.textContent = 'The recording failed: ' + rec.message + ' - ' + what;
      line.className = 'record-info problem';
    } else {
      line.textContent = 'Last recording: ' + what;
      line.className = 'record-info quiet';
    }
  }

  function showStation(station, s) {
    const el = station.el;
    el('.port').textContent = s.port;
    el('.state').textContent = s.state;
    el('.state').className = 'state badge ' + ({
      streaming: 'ok', failed: 'problem', stopped: 'problem', disconnected: 'warn',
    }[s.state] || 'quiet');
    station.node.dataset.state = s.state;
    station.node.classList.toggle('disconnected', s.state === 'disconnected');
    el('.message').hidden = !s.message;
    el('.message').textContent = s.message;
    el('.note').hidden = !s.note;
    el('.note').textContent = s.note;
    showInfo(station, s);
    if (s.epoch !== station.epoch || unitKey(s.units) !== unitKey(station.units)) {
      station.epoch = s.epoch;
      station.units = s.units;
      station.series.clear();
      station.series.epoch = s.epoch;
      makePlot(station);
    }
    const op = s.operation;
    // A long operation (one with a file) is told in its own line below the buttons.
    const transfer = op && op.file !== undefined;
    showOperation(station, op && !transfer ? op : null);
    showOutcome(station, transfer ? op : null);
    showSettings(station, s);
    showRecording(station, s);

    const writer = role === 'writer';
    const busy = !!(transfer && op.state === 'running');
    const open = !['opening', 'failed', 'closed', 'disconnected'].includes(s.state) && !busy;
    const recording = !!(s.recording && s.recording.state === 'recording');
    const enable = (button, on) => {
      button.disabled = !writer || !on;
      button.title = writer ? '' : 'Only the tab in control of the dashboard can do this';
    };
    const action = (name) => el('[data-action="' + name + '"]');
    enable(action('pause'), s.state === 'streaming');
    enable(action('resume'), open && (s.state === 'paused' || s.state === 'stopped'));
    enable(action('bias'), open);
    enable(action('unbias'), open);
    enable(action('restart'), !['opening', 'restarting', 'closed'].includes(s.state));
    enable(action('read-peaks'), open);
    enable(action('clear-peaks'), open);
    enable(action('stop-recording'), recording);
    enable(el('.record-start'), !recording && !!s.info);
    action('pause').hidden = s.state !== 'streaming';
    action('resume').hidden = s.state === 'streaming';
    station.node.querySelectorAll('[data-setting]').forEach((input) => enable(input, open));
    station.node.querySelectorAll('[data-transfer]').forEach((b) => enable(b, open && s.state !== 'restarting'));
  }

  // The last short request: when it was and how it went; it fades once it is old.
  function showOperation(station, op) {
    const line = station.el('.operation');
    if (!op) {
      if (!line.dataset.local) line.textContent = '';
      return;
    }
    if (line.dataset.local && station.operationId === op.id) return;
    delete line.dataset.local;
    station.operationId = op.id;
    const when = wallTime(op.time);
    station.operationAt = when.getTime();
    line.textContent = when.toLocaleTimeString([], { hour12: false }) + ' ' + op.action + ': ' +
      op.state + (op.message ? ' - ' + op.message : '');
    line.className = 'operation ' + (op.state === 'failed' ? 'problem' : 'quiet');
    line.dataset.state = op.state;
  }

  function localOperation(station, text) {
    const line = station.el('.operation');
    line.dataset.local = '1';
    station.operationAt = Date.now();
    line.textContent = new Date().toLocaleTimeString([], { hour12: false }) + ' ' + text;
    line.className = 'operation problem';
  }

  const TRANSFER_NAMES = { download: 'Calibration download', verify: 'Calibration verification', flash: 'Microcode update' };

  // The line of a long operation: what runs on which file, and how it ended.
  function showOutcome(station, op) {
    const line = station.el('.outcome');
    if (!op) {
      if (!line.dataset.local) line.hidden = true;
      return;
    }
    delete line.dataset.local;
    line.hidden = false;
    line.dataset.state = op.state;
    line.dataset.action = op.action;
    line.className = 'outcome ' + (op.state === 'done' ? 'ok' : op.state === 'failed' ? 'problem' : 'quiet');
    const what = (TRANSFER_NAMES[op.action] || op.action) + ' of ' + op.file;
    const how = op.state === 'running' ? 'running' : op.state === 'done' ? 'done' : 'failed';
    line.textContent = what + ': ' + how + (op.message ? ' - ' + op.message : '');
  }

  // Sends the chosen file with the request that starts a long operation on the controller.
  async function startTransfer(station, kind) {
    const line = station.el('.outcome');
    const refuse = (text) => {
      line.hidden = false;
      line.dataset.local = '1';
      line.className = 'outcome problem';
      line.textContent = (TRANSFER_NAMES[kind] || kind) + ': ' + text;
    };
    const file = station.el(kind === 'flash' ? '.mot-file' : '.cal-file').files[0];
    if (!file) {
      refuse('choose a file first');
      return;
    }
    let path = '/api/stations/' + station.index + '/' + kind;
    if (kind === 'download') {
      const frame = station.el('.tool-frame').value.trim() || '-1';
      path += '?encoding=' + encodeURIComponent(station.el('.encoding').value) + '&frame=' + encodeURIComponent(frame);
    }
    const h = headers();
    h['X-File-Name'] = file.name;
    h['Content-Type'] = 'application/octet-stream';
    try {
      const response = await fetch(path, { method: 'POST', headers: h, body: file });
      if (!response.ok) refuse((await answerOf(response)).error || ('HTTP ' + response.status));
    } catch (e) {
      refuse(e.message);
    }
  }

  function showProgress(station, p) {
    if (!station) return;
    const box = station.el('.progress');
    box.hidden = false;
    station.el('.progress-caption').textContent = p.caption;
    station.el('.progress-label').textContent = p.label;
    const bar = station.el('progress');
    const span = p.maximum - p.minimum;
    bar.max = 1000;
    bar.value = span > 0 ? Math.max(0, Math.min(1, (p.value - p.minimum) / span)) * 1000 : 0;
    // The steps shown, each once as it came, the last few hundred: what the page showed of a
    // transfer can be read back afterwards.
    const seen = station.progressSeen;
    const last = seen[seen.length - 1];
    if (!last || last.caption !== p.caption || last.label !== p.label) {
      seen.push({ caption: p.caption, label: p.label, value: p.value, maximum: p.maximum });
      if (seen.length > 500) seen.shift();
    } else {
      last.value = p.value;
    }
  }

  function acceptOf(filter) {
    const pattern = (filter.split('|')[1] || '').split(';').map((p) => p.trim().replace(/^\*/, ''));
    return pattern.filter((p) => p.startsWith('.')).join(',');
  }

  function showQuestion(questions) {
    const box = $('question');
    const q = questions[0];
    if (!q) {
      box.hidden = true;
      shownQuestion = 0;
      return;
    }
    box.hidden = false;
    if (q.id === shownQuestion && box.dataset.role === role) return;
    shownQuestion = q.id;
    box.dataset.role = role;
    box.dataset.question = String(q.id);
    $('question-title').textContent = q.title;
    const station = stations[q.station];
    $('question-port').textContent = station ? station.el('.port').textContent : '';
    $('question-text').textContent = q.kind === 'file' ? 'Choose a file (' + q.filter.trim() + ').' : q.text;
    const writer = role === 'writer';
    $('question-viewer').hidden = writer;
    $('question-file').hidden = !(writer && q.kind === 'file');
    const input = $('question-input');
    input.value = '';
    input.accept = q.kind === 'file' ? acceptOf(q.filter) : '';
    const buttons = $('question-buttons');
    buttons.textContent = '';
    if (!writer) return;
    const add = (text, handler) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      b.dataset.answer = text.toLowerCase();
      b.addEventListener('click', handler);
      buttons.appendChild(b);
    };
    const answer = (word) => () => post('/api/questions/' + q.id + '/' + word).catch(report);
    if (q.kind === 'file') {
      add('Send file', () => sendFile(q.id));
      add('None', answer('none'));
    } else if (q.buttons === 'yesno') {
      add('Yes', answer('yes'));
      add('No', answer('no'));
    } else {
      add('OK', answer('ok'));
    }
  }

  async function sendFile(id) {
    const file = $('question-input').files[0];
    if (!file) {
      report(new Error('choose a file first'));
      return;
    }
    const h = headers();
    h['X-File-Name'] = file.name;
    h['Content-Type'] = 'application/octet-stream';
    const response = await fetch('/api/questions/' + id + '/file', { method: 'POST', headers: h, body: file });
    if (!response.ok) report(new Error((await answerOf(response)).error || ('HTTP ' + response.status)));
  }

  function report(error) {
    const box = $('connection');
    box.title = error.message;
    console.warn(error.message);
  }

  async function act(station, action) {
    try {
      await post('/api/stations/' + station.index + '/' + action);
    } catch (e) {
      localOperation(station, action.split('?')[0] + ': ' + e.message);
    }
  }

  async function setSetting(station, name, value) {
    const path = '/api/stations/' + station.index + '/set?name=' + encodeURIComponent(name) +
      '&value=' + encodeURIComponent(value);
    try {
      await post(path);
    } catch (e) {
      localOperation(station, 'set ' + name + ': ' + e.message);
    }
  }

  async function recordAll(start) {
    const path = start ? '/api/record?format=' + encodeURIComponent($('record-all-format').value) : '/api/stop-recording';
    try {
      const body = await post(path);
      if (body.error) report(new Error(body.error));
    } catch (e) {
      report(e);
    }
  }

  async function downloadCsv(station) {
    const seconds = Number(station.el('.csv-seconds').value) || 10;
    const note = station.el('.csv-note');
    const response = await fetch('/api/stations/' + station.index + '/csv?seconds=' + seconds, { headers: headers() });
    if (!response.ok) {
      note.textContent = 'CSV: ' + ((await answerOf(response)).error || ('HTTP ' + response.status));
      note.className = 'csv-note problem';
      return;
    }
    const text = await response.text();
    // The history may hold less than was asked: the file says so in its # lines, and so does this.
    const shortBy = response.headers.get('X-Brellix-Cut-Short');
    note.textContent = shortBy ? 'cut short: ' + shortBy : '';
    note.className = 'csv-note ' + (shortBy ? 'problem' : 'quiet');
    station.node.dataset.csvLines = String(text.split('\n').filter((l) => l && !l.startsWith('#')).length);
    const name = (/filename="([^"]+)"/.exec(response.headers.get('Content-Disposition') || '') || [])[1] || 'brellix.csv';
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
    anchor.download = name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(anchor.href), 10000);
  }

  function takeRecords(batch) {
    const station = stations[batch.station];
    if (!station) return;
    if (batch.epoch !== station.series.epoch) {
      // Records of other units than the plot's: start again with the new ones.
      station.series.clear();
      station.series.epoch = batch.epoch;
    }
    const n = batch.t.length;
    const values = new Array(AXES.length);
    for (let i = 0; i < n; i++) {
      for (let a = 0; a < AXES.length; a++) values[a] = batch.values[a][i];
      station.series.push(batch.t[i], values);
    }
    if (n > 0) station.series.lastStatus = batch.status[n - 1];
    station.received += n;
    station.rate = batch.rate;
    station.total = batch.total;
    station.dirty = true;
  }

  // Each axis's latest value, with its load as a share of the rated load.
  function showLatest(station, last) {
    const info = station.info || {};
    const u = station.units || {};
    AXES.forEach((axis, a) => {
      const cell = station.node.querySelector('.latest [data-axis="' + a + '"]');
      cell.querySelector('.value').textContent = number(last[a], decimalsOf(station, a));
      let rated = a < 3 ? info.max_force : info.max_torque;
      if (u.units !== 'cal' && rated) rated *= a < 3 ? info.counts_per_force : info.counts_per_torque;
      const load = cell.querySelector('.load');
      load.hidden = !(rated > 0);
      if (!(rated > 0)) return;
      const percent = (Math.abs(last[a]) / rated) * 100;
      const bar = load.querySelector('.bar');
      bar.style.width = (isFinite(percent) ? Math.min(100, percent) : 0) + '%';
      bar.className = 'bar' + (percent >= OVER_LOAD ? ' over' : percent >= WARN_LOAD ? ' warn' : '');
      load.title = number(percent, 0) + '% of the rated ' + (a < 3 ? info.max_force + ' ' + info.force_units
        : info.max_torque + ' ' + info.torque_units);
      cell.dataset.load = number(percent, 1);
    });
  }

  let frames = 0;

  function draw() {
    frames++;
    const now = Date.now();
    for (const station of stations) {
      const op = station.el('.operation');
      op.classList.toggle('old', !!op.textContent && now - station.operationAt > OLD_AFTER_MS);
      if (!station.dirty || !station.plot) continue;
      station.dirty = false;
      const series = station.series;
      if (series.count === 0) continue;
      const n = series.countWithin(station.span);
      const last = series.newestValues();
      // A frozen plot keeps what it shows; the values beside it go on.
      if (!station.frozen) {
        const data = series.window(station.span, Math.max(200, station.plot.width));
        if (data) station.plot.setData(data);
        station.plotted = { time: series.t[series.newest()], values: last, points: n };
      }
      const el = station.el;
      el('.rate').textContent = station.rate === null || station.rate === undefined ? '-' : number(station.rate, 1) + ' records/s';
      el('.status').textContent = station.series.lastStatus === null ? '-' : String(station.series.lastStatus);
      el('.total').textContent = String(station.total);
      showLatest(station, last);
      if (station.plot.cursor.idx === null || station.plot.cursor.idx === undefined) showReadout(station);
      station.node.dataset.points = String(n);
    }
    requestAnimationFrame(draw);
  }

  // A closing or reloading tab gives its claim back at once, so the next one can take it.
  window.addEventListener('pagehide', () => {
    if (writerKey) fetch('/api/release', { method: 'POST', headers: headers(), keepalive: true });
  });
  window.addEventListener('resize', () => stations.forEach(resizePlot));

  $('claim').addEventListener('click', claim);
  $('record-all-start').addEventListener('click', () => recordAll(true));
  $('record-all-stop').addEventListener('click', () => recordAll(false));

  // What a test (or a curious person at the console) can ask of the page: what was plotted
  // last, how many records arrived, how many the server has taken, the steps of the transfers
  // shown, how many frames were drawn, how wide a plot is drawn.
  window.brellixDashboard = {
    role: () => role,
    stations: () => stations.length,
    plotted: (index) => (stations[index] ? stations[index].plotted : null),
    progress: (index) => (stations[index] ? stations[index].progressSeen : []),
    received: (index) => (stations[index] ? stations[index].received : 0),
    total: (index) => (stations[index] ? stations[index].total : 0),
    frames: () => frames,
    plotWidth: (index) => (stations[index] && stations[index].plot ? stations[index].plot.width : 0),
    shown: (index) => stations[index].plot.series.slice(1).map((s) => s.show),
    scale: (index, key) => [stations[index].plot.scales[key].min, stations[index].plot.scales[key].max],
    sessionMissing: () => sessionMissing,
  };

  claim();
  requestAnimationFrame(draw);
})();
