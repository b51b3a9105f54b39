/* The least a program must do for each mode of labdesk-records measured in
 * bench/records.py, with no frills: no encodings, no checks of the texts, no
 * spare-slot or moved ends, no guard against formulas or colliding hashes.
 * On the bench file it prints what labdesk-records prints, byte for byte;
 * its instructions are the yardstick for labdesk-records'.
 *
 * Of several files, as of a term, each is read once and its stays are its
 * own (a stay never joins across files), as labdesk-records has them.
 *
 * usage: labdesk_minimal_records list-csv|stays-csv|student-csv|stays FILE... */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

enum { kRecord = 84, kNo = 20, kClass = 20, kName = 28 };

struct rec {
  char no[kNo], klass[kClass], name[kName];
  int32_t bh, bm, eh, em;
  uint32_t file; /* which of the files named */
};

static void get(const unsigned char* b, struct rec* r) {
  memcpy(r->no, b, kNo);
  memcpy(r->klass, b + 20, kClass);
  memcpy(r->name, b + 40, kName);
  memcpy(&r->bh, b + 68, 4);
  memcpy(&r->bm, b + 72, 4);
  memcpy(&r->eh, b + 76, 4);
  memcpy(&r->em, b + 80, 4);
}

static size_t len(const char* t, size_t w) {
  const char* z = memchr(t, 0, w);
  return z ? (size_t)(z - t) : w;
}

static char out[1 << 16];
static size_t used;
static void flush(void) { fwrite(out, 1, used, stdout); used = 0; }
static void put(const char* t, size_t n) {
  if (used + n > sizeof out) flush();
  memcpy(out + used, t, n);
  used += n;
}
static void puts_(const char* t) { put(t, strlen(t)); }
static void putn(int64_t v) {
  char b[24];
  char* e = b + sizeof b;
  char* p = e;
  uint64_t u = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
  do *--p = (char)('0' + u % 10); while (u /= 10);
  if (v < 0) *--p = '-';
  put(p, (size_t)(e - p));
}
static void clock_(int32_t h, int32_t m) {
  putn(h);
  put(":", 1);
  if (m >= 0 && m <= 9) put("0", 1);
  putn(m);
}
/* Minutes at 0.1 a minute: yuan and fen. */
static void money(int64_t minutes) {
  putn(minutes / 10);
  char fen[3] = {'.', (char)('0' + minutes % 10), '0'};
  put(fen, 3);
}
static int64_t minutes_of(int32_t bh, int32_t bm, int32_t eh, int32_t em) {
  return (int64_t)eh * 60 + em - ((int64_t)bh * 60 + bm);
}

struct stay {
  struct rec first;
  int32_t copies, ends, eh, em;
};

static struct stay* stays;
static size_t nstays, cap;
static uint32_t* slots;
static size_t nslots;

static uint64_t hash(const struct rec* r) {
  uint64_t h = 1469598103934665603ull;
  const char* parts[3] = {r->no, r->klass, r->name};
  const size_t widths[3] = {kNo, kClass, kName};
  for (int p = 0; p < 3; ++p) {
    size_t n = len(parts[p], widths[p]);
    for (size_t k = 0; k < n; ++k) h = (h ^ (unsigned char)parts[p][k]) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  }
  h = (h ^ (uint32_t)r->bh) * 1099511628211ull;
  h = (h ^ r->file) * 1099511628211ull;
  return (h ^ (uint32_t)r->bm) * 1099511628211ull;
}

static int same(const struct rec* a, const struct rec* b) {
  return len(a->no, kNo) == len(b->no, kNo) && !memcmp(a->no, b->no, len(a->no, kNo)) &&
         len(a->klass, kClass) == len(b->klass, kClass) &&
         !memcmp(a->klass, b->klass, len(a->klass, kClass)) &&
         len(a->name, kName) == len(b->name, kName) &&
         !memcmp(a->name, b->name, len(a->name, kName)) && a->bh == b->bh && a->bm == b->bm &&
         a->file == b->file;
}

static void grow(void) {
  size_t n = nslots ? nslots * 2 : 1024;
  uint32_t* s = malloc(n * sizeof *s);
  memset(s, 0xff, n * sizeof *s);
  for (size_t k = 0; k < nstays; ++k) {
    size_t at = hash(&stays[k].first) & (n - 1);
    while (s[at] != UINT32_MAX) at = (at + 1) & (n - 1);
    s[at] = (uint32_t)k;
  }
  free(slots);
  slots = s;
  nslots = n;
}

static void add(const struct rec* r) {
  if (nstays * 2 >= nslots) grow();
  size_t at = hash(r) & (nslots - 1);
  while (slots[at] != UINT32_MAX && !same(&stays[slots[at]].first, r)) at = (at + 1) & (nslots - 1);
  if (slots[at] == UINT32_MAX) {
    if (nstays == cap) {
      cap = cap ? cap * 2 : 1024;
      stays = realloc(stays, cap * sizeof *stays);
    }
    memset(&stays[nstays], 0, sizeof *stays);
    stays[nstays].first = *r;
    slots[at] = (uint32_t)nstays++;
  }
  struct stay* s = &stays[slots[at]];
  ++s->copies;
  if ((r->eh || r->em) && !(s->ends && s->eh == r->eh && s->em == r->em)) {
    ++s->ends;
    s->eh = r->eh;
    s->em = r->em;
  }
}

static void field(const char* t, size_t w) { put(t, len(t, w)); }

static char days[1 << 12][16];
static int64_t counts[1 << 12];

int main(int argc, char** argv) {
  if (argc < 3 || argc - 2 > (int)(sizeof days / sizeof days[0])) return 2;
  const char* mode = argv[1];
  int list = !strcmp(mode, "list-csv");
  if (list) puts_("day,file,position,no,class,name,begin,end,minutes,amount\r\n");
  static unsigned char block[780 * kRecord];
  int64_t position = 0;
  for (int n = 2; n < argc; ++n) {
    const char* file = argv[n];
    const uint32_t number = (uint32_t)(n - 2);
    FILE* f = fopen(file, "rb");
    if (!f) return 2;
    struct stat st;
    fstat(fileno(f), &st);
    char* day = days[number];
    strftime(day, sizeof days[0], "%Y-%m-%d", localtime(&st.st_mtime));
    size_t got;
    position = 0;
    while ((got = fread(block, 1, sizeof block, f)) >= kRecord) {
      for (size_t k = 0; k + kRecord <= got; k += kRecord) {
        struct rec r;
        get(block + k, &r);
        r.file = number;
        ++position;
        if (!list) {
          add(&r);
          continue;
        }
        puts_(day), put(",", 1), puts_(file), put(",", 1), putn(position), put(",", 1);
        field(r.no, kNo), put(",", 1), field(r.klass, kClass), put(",", 1), field(r.name, kName);
        put(",", 1), clock_(r.bh, r.bm), put(",", 1);
        if (r.eh || r.em) {
          int64_t m = minutes_of(r.bh, r.bm, r.eh, r.em);
          clock_(r.eh, r.em), put(",", 1), putn(m), put(",", 1), money(m);
        } else {
          put(",,", 2);
        }
        put("\r\n", 2);
      }
    }
    fclose(f);
    counts[number] = position;
  }
  if (!strcmp(mode, "stays")) {
    for (int n = 2; n < argc; ++n) printf("%s: %lld whole records\n", argv[n], (long long)counts[n - 2]);
  } else if (!strcmp(mode, "stays-csv")) {
    puts_("day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n");
    for (size_t k = 0; k < nstays; ++k) {
      const struct stay* s = &stays[k];
      puts_(days[s->first.file]), put(",", 1), puts_(argv[2 + s->first.file]), put(",", 1);
      field(s->first.no, kNo), put(",", 1), field(s->first.klass, kClass), put(",", 1);
      field(s->first.name, kName), put(",", 1), clock_(s->first.bh, s->first.bm), put(",", 1);
      if (s->ends) {
        int64_t m = minutes_of(s->first.bh, s->first.bm, s->eh, s->em);
        clock_(s->eh, s->em), put(",", 1), putn(m), put(",", 1), money(m);
      } else {
        put(",,", 2);
      }
      put(",", 1), putn(s->copies);
      puts_(s->ends == 0 ? ",unbilled," : s->ends == 1 ? ",billed," : ",rebilled,");
      if (s->ends) clock_(s->eh, s->em);
      put("\r\n", 2);
    }
  } else if (!strcmp(mode, "student-csv")) {
    /* Students by number and name, in the order they first appear. */
    puts_("no,name,stays,billed,unbilled,minutes,amount\r\n");
    size_t n = 1024;
    while (n < nstays * 2) n *= 2;
    uint32_t* at = malloc(n * sizeof *at);
    memset(at, 0xff, n * sizeof *at);
    struct group { uint32_t head; int64_t stays, billed, minutes; }* g = malloc(nstays * sizeof *g);
    size_t ng = 0;
    for (size_t k = 0; k < nstays; ++k) {
      const struct rec* r = &stays[k].first;
      uint64_t h = 1469598103934665603ull;
      size_t a = len(r->no, kNo), b = len(r->name, kName);
      for (size_t j = 0; j < a; ++j) h = (h ^ (unsigned char)r->no[j]) * 1099511628211ull;
      h = (h ^ 0xff) * 1099511628211ull;
      for (size_t j = 0; j < b; ++j) h = (h ^ (unsigned char)r->name[j]) * 1099511628211ull;
      size_t i = h & (n - 1);
      for (;; i = (i + 1) & (n - 1)) {
        if (at[i] == UINT32_MAX) {
          g[ng] = (struct group){(uint32_t)k, 0, 0, 0};
          at[i] = (uint32_t)ng++;
          break;
        }
        const struct rec* q = &stays[g[at[i]].head].first;
        if (len(q->no, kNo) == a && !memcmp(q->no, r->no, a) && len(q->name, kName) == b &&
            !memcmp(q->name, r->name, b))
          break;
      }
      struct group* gr = &g[at[i]];
      ++gr->stays;
      if (stays[k].ends) {
        ++gr->billed;
        gr->minutes += minutes_of(r->bh, r->bm, stays[k].eh, stays[k].em);
      }
    }
    for (size_t k = 0; k < ng; ++k) {
      const struct rec* r = &stays[g[k].head].first;
      field(r->no, kNo), put(",", 1), field(r->name, kName), put(",", 1);
      putn(g[k].stays), put(",", 1), putn(g[k].billed), put(",", 1);
      putn(g[k].stays - g[k].billed), put(",", 1), putn(g[k].minutes), put(",", 1);
      money(g[k].minutes), put("\r\n", 2);
    }
  }
  flush();
  return 0;
}
