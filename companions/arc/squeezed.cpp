// Method 4, squeezed: the packed data (method 3) coded with a Huffman tree.
//
// The data starts with the tree: a 16-bit node count, then per node two 16-bit
// children, for bit 0 and bit 1. A child of 0 or more is another node; a negative
// child -(v + 1) is the leaf of value v, 0 to 255 for bytes and 256 for the end.
// Codes follow, walked from node 0, bits taken from the low end of each byte first.
// No nodes at all means nothing was coded.
#include "companions/arc/codec.h"

#include <algorithm>
#include <cassert>
#include <queue>

namespace {

constexpr int end_value = 256;   // the leaf that ends the data
constexpr int max_nodes = 256;   // 257 leaves need 256 nodes
constexpr int max_code_bits = 16;

struct Tree {
  int count = 0;
  int16_t child[max_nodes][2];
};

// Reads and checks the node table: every node reference inside the table, every leaf
// a byte or the end. Returns the bytes it took, or 0 when the table is bad.
size_t read_tree(ExpandInput& in, Tree& tree, Expander& out) {
  size_t start = 0;
  input_need(in, start, 2 + 4 * max_nodes);
  std::span<const uint8_t> data(in.data, in.size);
  if (data.size() < 2) return out.error = arc_bad_data, 0;
  tree.count = data[0] | (data[1] << 8);
  if (tree.count > max_nodes) return out.error = arc_bad_tree, 0;
  size_t bytes = 2 + 4 * static_cast<size_t>(tree.count);
  if (data.size() < bytes) return out.error = arc_bad_data, 0;
  for (int node = 0; node < tree.count; ++node) {
    for (int bit = 0; bit < 2; ++bit) {
      size_t at = 2 + 4 * static_cast<size_t>(node) + 2 * bit;
      int16_t v = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
      if (v >= tree.count || v < -(end_value + 1)) return out.error = arc_bad_tree, 0;
      tree.child[node][bit] = v;
    }
  }
  return bytes;
}

// Codes are looked up `peek_bits` at a time: for each pattern of that many bits, the
// table says which leaf the walk from the root reaches and after how many bits, or
// which node it stands on once all of them are used.
constexpr int peek_bits = 10;

struct Step {
  int16_t to;    // a leaf as in the tree (negative), or the node reached
  uint8_t bits;  // bits the walk took
};

// Walks every pattern from the root. A tree that loops only makes walks that end on
// a node; every step still takes one bit.
void make_steps(const Tree& tree, Step* steps) {
  for (unsigned pattern = 0; pattern < (1u << peek_bits); ++pattern) {
    int node = 0, bits = 0;
    int v = 0;
    while (bits < peek_bits) {
      v = tree.child[node][(pattern >> bits) & 1];
      ++bits;
      if (v < 0) break;
      node = v;
    }
    steps[pattern] = Step{static_cast<int16_t>(v < 0 ? v : node), static_cast<uint8_t>(bits)};
  }
}

}  // namespace

// Takes a code's bits from the table while enough are at hand, then walks on from
// the node it leaves; the last bits of the data are walked one by one. Every step
// takes a bit, so even a tree that loops ends with the data.
void unsqueeze(ExpandInput& in, Expander& out) {
  static thread_local Tree tree;
  static thread_local Step steps[1 << peek_bits];
  size_t at = read_tree(in, tree, out);
  if (at == 0 || tree.count == 0) return;
  make_steps(tree, steps);
  uint64_t bits = 0;  // the next bits of the data, the first one lowest
  int count = 0;
  int node = 0;
  for (;;) {
    if (count <= 56) input_need(in, at, 8);
    while (count <= 56 && at < in.size) {
      bits |= static_cast<uint64_t>(in.data[at++]) << count;
      count += 8;
    }
    if (count == 0) return;
    int v;
    if (node == 0 && count >= peek_bits) {
      Step step = steps[bits & ((1u << peek_bits) - 1)];
      bits >>= step.bits;
      count -= step.bits;
      if (step.to >= 0) {
        node = step.to;
        continue;
      }
      v = step.to;
    } else {
      v = tree.child[node][bits & 1];
      bits >>= 1;
      --count;
      if (v >= 0) {
        node = v;
        continue;
      }
    }
    int value = -(v + 1);
    if (value == end_value) return;
    expand_byte(out, static_cast<uint8_t>(value));
    if (out.error) return;
    node = 0;
  }
}

namespace {

// Huffman code lengths for the counts (0 for an unused value).
void code_lengths(const std::vector<uint64_t>& counts, std::vector<int>& lengths) {
  int n = static_cast<int>(counts.size());
  std::vector<int> parent(2 * n, -1);
  using Item = std::pair<uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
  for (int v = 0; v < n; ++v)
    if (counts[v]) heap.push({counts[v], v});
  int next = n;
  while (heap.size() > 1) {
    Item a = heap.top();
    heap.pop();
    Item b = heap.top();
    heap.pop();
    parent[a.second] = parent[b.second] = next;
    heap.push({a.first + b.first, next++});
  }
  lengths.assign(n, 0);
  for (int v = 0; v < n; ++v) {
    if (!counts[v]) continue;
    int depth = 0;
    for (int p = parent[v]; p != -1; p = parent[p]) ++depth;
    lengths[v] = depth;
  }
}

}  // namespace

// Builds a code of at most 16 bits a value (halving the counts until it fits, as ARC
// does) and lays it out as a tree with canonical codes. The size of the member it
// makes follows from the counts, before any coding is done.
SqueezeCode squeeze_code(std::span<const uint8_t> packed) {
  SqueezeCounts counts;
  squeeze_count(packed, counts);
  return squeeze_code(counts);
}

void squeeze_count(std::span<const uint8_t> packed, SqueezeCounts& counts) {
  for (uint8_t byte : packed) ++counts.count[byte];
  counts.total += packed.size();
}

SqueezeCode squeeze_code(const SqueezeCounts& counted) {
  std::vector<uint64_t> counts(counted.count, counted.count + end_value);
  const std::vector<uint64_t> coded = counts;  // how often each byte's code is written
  counts.push_back(1);
  if (counted.total == 0) counts[0] = 1;  // a tree needs two leaves

  std::vector<int> lengths;
  for (;;) {
    code_lengths(counts, lengths);
    if (*std::max_element(lengths.begin(), lengths.end()) <= max_code_bits) break;
    for (uint64_t& c : counts)
      if (c) c = std::max<uint64_t>(1, c / 2);
  }

  // Canonical codes, shortest first; then each code is laid into the node table.
  SqueezeCode result;
  std::vector<int> order;
  for (int v = 0; v <= end_value; ++v)
    if (lengths[v]) order.push_back(v);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] < lengths[b]; });
  std::vector<int16_t> nodes{0, 0};                  // child pairs, node 0 the root
  uint32_t canonical = 0;
  int previous = lengths[order[0]];
  for (size_t i = 0; i < order.size(); ++i) {
    int v = order[i];
    canonical <<= lengths[v] - previous;
    previous = lengths[v];
    uint32_t reversed = 0;
    int node = 0;
    for (int bit = lengths[v] - 1; bit >= 0; --bit) {
      int b = (canonical >> bit) & 1;
      reversed |= static_cast<uint32_t>(b) << (lengths[v] - 1 - bit);
      size_t slot = 2 * static_cast<size_t>(node) + static_cast<size_t>(b);
      if (bit == 0) {
        nodes[slot] = static_cast<int16_t>(-(v + 1));
      } else {
        if (nodes[slot] == 0) {  // 0 is never a child: the root is nobody's child
          nodes[slot] = static_cast<int16_t>(nodes.size() / 2);
          nodes.push_back(0);
          nodes.push_back(0);
        }
        node = nodes[slot];
      }
    }
    result.code[v] = reversed;
    result.length[v] = static_cast<uint8_t>(lengths[v]);
    ++canonical;
  }

  uint16_t count = static_cast<uint16_t>(nodes.size() / 2);
  result.tree.push_back(static_cast<uint8_t>(count));
  result.tree.push_back(static_cast<uint8_t>(count >> 8));
  for (int16_t v : nodes) {
    result.tree.push_back(static_cast<uint8_t>(v));
    result.tree.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  uint64_t bits = static_cast<uint64_t>(lengths[end_value]);
  for (int v = 0; v < end_value; ++v) bits += coded[v] * static_cast<uint64_t>(lengths[v]);
  result.size = result.tree.size() + (bits + 7) / 8;
  return result;
}

// The tree, then the codes of the data and the end, each code's bits lowest first.
void squeeze_part(std::span<const uint8_t> packed, const SqueezeCode& code, SqueezeBits& state,
                  std::vector<uint8_t>& out) {
  if (!state.started) {
    out.insert(out.end(), code.tree.begin(), code.tree.end());
    state.started = true;
  }
  uint64_t bits = state.bits;
  int count = state.count;
  auto put = [&](int v) {
    bits |= static_cast<uint64_t>(code.code[v]) << count;
    count += code.length[v];
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  for (uint8_t byte : packed) put(byte);
  if (state.ending) {
    put(end_value);
    if (count > 0) out.push_back(static_cast<uint8_t>(bits));
    bits = 0;
    count = 0;
  }
  state.bits = bits;
  state.count = count;
}

void squeeze_end(const SqueezeCode& code, SqueezeBits& state, std::vector<uint8_t>& out) {
  state.ending = true;
  squeeze_part({}, code, state, out);
}

std::vector<uint8_t> squeeze(std::span<const uint8_t> packed, const SqueezeCode& code) {
  std::vector<uint8_t> out;
  out.reserve(code.size);
  SqueezeBits state;
  squeeze_part(packed, code, state, out);
  squeeze_end(code, state, out);
  assert(out.size() == code.size);
  return out;
}
