// The page of brellix dashboard: the controllers' records arrive as server-sent events and are
// kept in fixed-size rings per controller; the plots are redrawn at the browser's frame rate
// from the newest seconds of those rings. Requests that change a controller carry the token and
// this tab's writer key in headers.
(function () {
  'use strict';

  const AXES = ['FX', 'FY', 'FZ', 'TX', 'TY', 'TZ'];
  const COLOURS = ['#d62728', '#2ca02c', '#1f77b4', '#ff7f0e', '#9467bd', '#17becf'];
  const PLOT_SECONDS = 10;    // the span a plot shows
  const RING_RECORDS = 32768; // records kept per controller: 10 s up to 3000 records/s
  const PLOT_HEIGHT = 260;

  // The token comes in the printed URL; it is kept for this tab only and taken out of the
  // address bar, so it stays out of the browser's history.
  const query = new URLSearchParams(location.search);
  const token = query.get('token') || sessionStorage.getItem('brellix-token') || '';
  if (query.has('token')) {
    sessionStorage.setItem('brellix-token', token);
    history.replaceState(null, '', location.pathname);
  }

  let writerKey = '';
  let role = 'viewer';
  let writerHeld = false;
  let originSeconds = 0; // the wall-clock time of host time 0, in Unix seconds
  let events = null;
  let shownQuestion = 0;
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
      for (let a = 0; a < AXES.length; a++) this.v[a][at] = values[a];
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
    const h = { 'X-Brellix-Token': token };
    if (writerKey) h['X-Brellix-Writer'] = writerKey;
    return h;
  }

  async function post(path) {
    const response = await fetch(path, { method: 'POST', headers: headers() });
    let body = {};
    try {
      body = await response.json();
    } catch (e) {
      body = {};
    }
    if (!response.ok) throw new Error(body.error || ('HTTP ' + response.status));
    return body;
  }

  async function claim() {
    try {
      const answer = await post('/api/claim');
      writerKey = answer.role === 'writer' ? answer.writer : '';
    } catch (e) {
      writerKey = '';
    }
    connect();
  }

  function connect() {
    if (events) events.close();
    let url = '/api/events?token=' + encodeURIComponent(token);
    if (writerKey) url += '&writer=' + encodeURIComponent(writerKey);
    events = new EventSource(url);
    events.onopen = () => setConnection('live', 'ok');
    events.onerror = () => setConnection('reconnecting', 'problem');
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
      epoch: 0,
      rate: 0,
      total: 0,
      plotted: null,
      received: 0,
      progressSeen: [],
      el: (selector) => node.querySelector(selector),
    };
    node.querySelectorAll('[data-action]').forEach((button) => {
      button.addEventListener('click', () => act(station, button.dataset.action));
    });
    node.querySelectorAll('[data-transfer]').forEach((button) => {
      button.addEventListener('click', () => startTransfer(station, button.dataset.transfer));
    });
    station.el('.csv').addEventListener('click', () => downloadCsv(station));
    return station;
  }

  function aroundZero(u, min, max) {
    const reach = Math.max(Math.abs(min), Math.abs(max));
    const edge = reach > 0 && isFinite(reach) ? reach * 1.15 : 1;
    return [-edge, edge];
  }

  function makePlot(station) {
    const u = station.units || { units: 'counts' };
    const forceUnit = u.units === 'cal' ? u.force_units : 'counts';
    const torqueUnit = u.units === 'cal' ? u.torque_units : 'counts';
    const series = [{}];
    AXES.forEach((axis, a) => {
      const force = a < 3;
      series.push({
        label: axis + ' (' + (force ? forceUnit : torqueUnit) + ')',
        scale: force ? 'force' : 'torque',
        stroke: COLOURS[a],
        width: 1.5,
        dash: force ? undefined : [6, 3],
        value: (self, v) => (v === null || v === undefined ? '-' : v.toFixed(4)),
      });
    });
    station.node.querySelectorAll('.latest thead th').forEach((th, i) => {
      if (i > 0) th.textContent = AXES[i - 1] + ' (' + (i <= 3 ? forceUnit : torqueUnit) + ')';
    });
    const width = Math.max(320, station.el('.plot').clientWidth);
    const options = {
      width,
      height: PLOT_HEIGHT,
      // Both scales keep zero in the middle, so the two axes share their zero line: a biased
      // sensor reads on it, whichever unit an axis is in.
      scales: { x: { time: true }, force: { range: aroundZero }, torque: { range: aroundZero } },
      series,
      axes: [
        {},
        { scale: 'force', label: 'force (' + forceUnit + ')' },
        { scale: 'torque', side: 1, label: 'torque (' + torqueUnit + ')', grid: { show: false } },
      ],
      legend: { live: true },
      cursor: { drag: { x: false, y: false } },
    };
    if (station.plot) station.plot.destroy();
    station.el('.plot').textContent = '';
    station.plot = new uPlot(options, [[], [], [], [], [], [], []], station.el('.plot'));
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

    state.stations.forEach((s) => {
      while (stations.length <= s.index) stations.push(makeStation(stations.length));
      showStation(stations[s.index], s);
    });
    document.querySelectorAll('.station .progress').forEach((p) => { p.hidden = true; });
    state.progress.forEach((p) => showProgress(stations[p.station], p));
    showQuestion(state.questions);
  }

  function showStation(station, s) {
    const el = station.el;
    el('.port').textContent = s.port;
    el('.state').textContent = s.state;
    el('.state').className = 'state badge ' + ({ streaming: 'ok', failed: 'problem', stopped: 'problem' }[s.state] || 'quiet');
    station.node.dataset.state = s.state;
    el('.message').hidden = !s.message;
    el('.message').textContent = s.message;
    el('.note').hidden = !s.note;
    el('.note').textContent = s.note;
    const info = s.info;
    if (info && info.firmware_version > 0) {
      el('.firmware').textContent = String(info.firmware_version);
      el('.frame').textContent = info.active_frame + (info.frame_name ? ' (' + info.frame_name + ')' : '');
      el('.serial').textContent = info.serial_number || '-';
      el('.counts').textContent = info.counts_per_force + ' /' + info.force_units + ', ' +
        info.counts_per_torque + ' /' + info.torque_units;
      el('.rated').textContent = info.max_force + ' ' + info.force_units + ', ' +
        info.max_torque + ' ' + info.torque_units;
    } else {
      ['.firmware', '.frame', '.serial', '.counts', '.rated'].forEach((c) => { el(c).textContent = 'unknown'; });
    }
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
    el('.operation').textContent = op && !transfer ? op.action + ': ' + op.state + (op.message ? ' - ' + op.message : '') : '';
    el('.operation').className = 'operation ' + (op && op.state === 'failed' ? 'problem' : 'quiet');
    showOutcome(station, transfer ? op : null);
    const writer = role === 'writer';
    const busy = !!(transfer && op.state === 'running');
    const open = !['opening', 'failed', 'closed'].includes(s.state) && !busy;
    const enable = (action, on) => {
      const b = el('[data-action="' + action + '"]');
      b.disabled = !writer || !on;
      b.title = writer ? '' : 'Only the tab in control of the dashboard can do this';
    };
    enable('pause', s.state === 'streaming');
    enable('resume', open && (s.state === 'paused' || s.state === 'stopped'));
    enable('bias', open);
    enable('unbias', open);
    enable('restart', s.state !== 'opening' && s.state !== 'restarting' && s.state !== 'closed');
    el('[data-action="pause"]').hidden = s.state !== 'streaming';
    el('[data-action="resume"]').hidden = s.state === 'streaming';
    station.node.querySelectorAll('[data-transfer]').forEach((b) => {
      b.disabled = !writer || !open || s.state === 'restarting';
      b.title = writer ? '' : 'Only the tab in control of the dashboard can do this';
    });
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
      if (!response.ok) {
        let body = {};
        try {
          body = await response.json();
        } catch (e) {
          body = {};
        }
        refuse(body.error || ('HTTP ' + response.status));
      }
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
    if (!response.ok) report(new Error((await response.json()).error));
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
      station.el('.operation').textContent = action + ': ' + e.message;
      station.el('.operation').className = 'operation problem';
    }
  }

  async function downloadCsv(station) {
    const seconds = Number(station.el('.csv-seconds').value) || 10;
    const response = await fetch('/api/stations/' + station.index + '/csv?seconds=' + seconds, { headers: headers() });
    if (!response.ok) {
      station.el('.operation').textContent = 'CSV: ' + (await response.json()).error;
      return;
    }
    const text = await response.text();
    station.node.dataset.csvLines = String(text.split('\n').filter((l) => l).length);
    const name = (/filename="([^"]+)"/.exec(response.headers.get('Content-Disposition') || '') || [])[1] || 'brellix.csv';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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

  let frames = 0;

  function draw() {
    frames++;
    for (const station of stations) {
      if (!station.dirty || !station.plot) continue;
      station.dirty = false;
      const series = station.series;
      const data = series.window(PLOT_SECONDS, Math.max(200, station.plot.width));
      if (!data) continue;
      station.plot.setData(data);
      const n = series.countWithin(PLOT_SECONDS);
      const last = series.newestValues();
      station.plotted = { time: series.t[series.newest()], values: last, points: n };
      const el = station.el;
      el('.rate').textContent = number(station.rate, 1) + ' records/s';
      el('.status').textContent = station.series.lastStatus === null ? '-' : String(station.series.lastStatus);
      el('.total').textContent = String(station.total);
      const u = station.units || {};
      const cells = el('.latest tbody').querySelectorAll('td');
      last.forEach((v, a) => {
        const perUnit = u.units === 'cal' ? (a < 3 ? u.counts_per_force : u.counts_per_torque) : 1;
        cells[a].textContent = number(v, decimalsFor(perUnit));
      });
      station.node.dataset.points = String(n);
    }
    requestAnimationFrame(draw);
  }

  window.addEventListener('resize', () => {
    for (const station of stations) {
      if (station.plot) station.plot.setSize({ width: Math.max(320, station.el('.plot').clientWidth), height: PLOT_HEIGHT });
    }
  });

  // A closing or reloading tab gives its claim back at once, so the next one can take it.
  window.addEventListener('pagehide', () => {
    if (writerKey) fetch('/api/release', { method: 'POST', headers: headers(), keepalive: true });
  });

  $('claim').addEventListener('click', claim);

  // What a test (or a curious person at the console) can ask of the page: what was plotted
  // last, how many records arrived, how many the server has taken, the steps of the transfers
  // shown, how many frames were drawn.
  window.brellixDashboard = {
    role: () => role,
    stations: () => stations.length,
    plotted: (index) => (stations[index] ? stations[index].plotted : null),
    progress: (index) => (stations[index] ? stations[index].progressSeen : []),
    received: (index) => (stations[index] ? stations[index].received : 0),
    total: (index) => (stations[index] ? stations[index].total : 0),
    frames: () => frames,
  };

  if (!token) {
    $('no-token').hidden = false;
    setConnection('no token', 'problem');
    return;
  }
  claim();
  requestAnimationFrame(draw);
})();
