// The FM output's way to the speakers: takes the frames the machine made,
// in order and each exactly once, from a queue the page fills, and says how
// many it has taken when the page asks to be woken at a frame. Without
// frames it plays silence and waits for them (the page is late).
class KestraxSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const settings = options.processorOptions || {};
    this.rate = settings.rate;
    this.step = settings.rate / sampleRate; // machine frames per output frame
    this.before = [0, 0];                   // the frame before, to slow smoothly
    this.keep = !!settings.keep;             // a test keeps every frame taken
    this.reset(0);
    this.port.onmessage = (event) => this.receive(event.data);
  }

  reset(stream) {
    this.stream = stream;
    this.queue = [];    // Int16Arrays of interleaved stereo frames
    this.at = 0;        // next frame in queue[0]
    this.position = 0;  // fraction of a frame, when the rates differ
    this.taken = 0;
    this.wakeAt = Infinity;
    this.kept = [];
  }

  receive(message) {
    if (message.stream !== undefined && message.stream !== this.stream) {
      if (message.start) this.reset(message.stream);
      else return;  // left over from a stream that ended
    }
    // A slowed machine: its frames are taken slower and played between
    // each other, lower, without steps.
    if (message.speed !== undefined) this.step = this.rate / sampleRate * message.speed;
    if (message.frames) this.queue.push(message.frames);
    if (message.wakeAt !== undefined) this.wakeAt = message.wakeAt;
    if (message.report) {
      const current = this.queue.length ? [this.queue[0].subarray(0, 2 * this.at)] : [];
      this.port.postMessage({ stream: this.stream, taken: this.taken, queued: this.queued(),
                             kept: this.kept.concat(current) });
    }
    this.tell();
  }

  queued() {
    let frames = -this.at;
    for (const chunk of this.queue) frames += chunk.length / 2;
    return frames;
  }

  tell() {
    if (this.taken < this.wakeAt) return;
    this.wakeAt = Infinity;
    this.port.postMessage({ stream: this.stream, taken: this.taken });
  }

  // One machine frame off the queue into `frame`; false when none waits.
  take(frame) {
    while (this.queue.length && this.at * 2 >= this.queue[0].length) {
      if (this.keep) this.kept.push(this.queue[0]);
      this.queue.shift();
      this.at = 0;
    }
    if (!this.queue.length) return false;
    const chunk = this.queue[0];
    frame[0] = chunk[2 * this.at] / 32768;
    frame[1] = chunk[2 * this.at + 1] / 32768;
    ++this.at;
    ++this.taken;
    return true;
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const frame = this.frame || (this.frame = [0, 0]);
    for (let i = 0; i < left.length; ++i) {
      // At equal rates one frame in, one frame out; otherwise the nearest.
      this.position += this.step;
      let have = true;
      const slowed = this.step < this.rate / sampleRate;
      while (this.position >= 1 && have) {
        if (slowed) this.before[0] = frame[0], this.before[1] = frame[1];
        have = this.take(frame);
        if (have) this.position -= 1;
      }
      if (!have) {
        this.position = 0;
        frame[0] = frame[1] = 0;
      }
      if (slowed) {
        left[i] = this.before[0] + (frame[0] - this.before[0]) * this.position;
        right[i] = this.before[1] + (frame[1] - this.before[1]) * this.position;
      } else {
        left[i] = frame[0];
        right[i] = frame[1];
      }
    }
    this.tell();
    return true;
  }
}

registerProcessor('kestrax-sound', KestraxSound);
