#!/usr/bin/python3
# Writes a tiny sport classifier for the tests: the mean of each colour channel of the 1x3x299x299 input
# "image", a fixed Gemm to `count` logits (red, green and blue each push one label), then Softmax as
# "classLabelProbs" (weights as count x 3 with transB, the form OpenCV 4.6 reads). Arguments: output path,
# label count, the labels pushed by red, green and blue, and the input side (299 unless a test wants another).
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

path = sys.argv[1]
count = int(sys.argv[2])
red, green, blue = (int(value) for value in sys.argv[3:6])
side = int(sys.argv[6]) if len(sys.argv) > 6 else 299

weights = np.zeros((count, 3), dtype=np.float32)
weights[red, 0] += 8.0
weights[green, 1] += 8.0
weights[blue, 2] += 8.0
bias = np.zeros((count,), dtype=np.float32)

graph = helper.make_graph(
    [
        helper.make_node("GlobalAveragePool", ["image"], ["pooled"]),
        helper.make_node("Flatten", ["pooled"], ["flat"], axis=1),
        helper.make_node("Gemm", ["flat", "weights", "bias"], ["logits"], transB=1),
        helper.make_node("Softmax", ["logits"], ["classLabelProbs"], axis=1),
    ],
    "sports",
    [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, side, side])],
    [helper.make_tensor_value_info("classLabelProbs", TensorProto.FLOAT, [1, count])],
    [numpy_helper.from_array(weights, "weights"), numpy_helper.from_array(bias, "bias")],
)
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
model.ir_version = 6
onnx.checker.check_model(model)
onnx.save(model, path)
